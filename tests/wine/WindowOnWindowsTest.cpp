// The window as Windows shows it, on the Windows build under wine, with the program's
// own manifest: the frame of the window and of a box, the first focus, the shell's
// starts without activation, the system's file dialogs with what they bring back
// into the fields, the paths in the boxes, and paths longer than the old limit of
// 260 characters.
#include "app/BackupMove.h"
#include "app/Unit1.h"
#include "keyfile/KeyFileStore.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int WaitSeconds = 30;

// Runs the event loop until `done` holds; false if it still does not after the wait.
template <class Condition> bool EventsUntil(Condition done) {
    const QDeadlineTimer deadline(WaitSeconds * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

HWND WindowOf(QWidget* widget) {
    return reinterpret_cast<HWND>(widget->winId());
}

std::wstring ClassOf(HWND window) {
    wchar_t name[128] = {};
    ::GetClassNameW(window, name, 128);
    return name;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    ::EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// What the system's file dialog showed, and whether it took the answer.
struct DialogSeen {
    bool found = false;
    std::vector<std::wstring> fileTypes; // the entries of its file-type list
    bool answered = false;
};

// On a thread of its own, while the window's thread runs the dialog: finds the dialog
// by its title, reads its file-type list, types `name` into its name box and presses
// OK. A dialog that is not the system's (no such list or box) is closed unanswered
// once the wait is over.
DialogSeen AnswerSystemDialog(const std::wstring& title, const std::wstring& name) {
    DialogSeen seen;
    HWND dialog = nullptr;
    HWND nameBox = nullptr;
    HWND ok = nullptr;
    // The dialog's window comes first, its controls and their contents after it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(WaitSeconds);
    for (;; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        if (std::chrono::steady_clock::now() > deadline) {
            if (dialog)
                ::PostMessageW(dialog, WM_CLOSE, 0, 0);
            return seen;
        }
        if (!dialog && !(dialog = ::FindWindowW(L"#32770", title.c_str())))
            continue;
        seen.found = true;
        seen.fileTypes.clear();
        nameBox = nullptr;
        for (HWND child : Children(dialog)) {
            const std::wstring kind = ClassOf(child);
            if (kind == L"ComboBox" &&
                (::GetWindowLongW(child, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST) {
                const LRESULT count = ::SendMessageW(child, CB_GETCOUNT, 0, 0);
                for (LRESULT i = 0; i < count; ++i) {
                    wchar_t entry[256] = {};
                    ::SendMessageW(child, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                   reinterpret_cast<LPARAM>(entry));
                    seen.fileTypes.push_back(entry);
                }
            } else if (kind == L"Edit" && ::IsWindowVisible(child) && !nameBox) {
                nameBox = child;
            }
        }
        ok = ::GetDlgItem(dialog, IDOK);
        if (nameBox && ok && !seen.fileTypes.empty() && ::IsWindowVisible(dialog))
            break;
    }
    ::SendMessageW(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    seen.answered = true;
    return seen;
}

class WindowOnWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // No companion program is started from the test's folder.
        SetProgramDirectoryOverride(Scratch().path());
        Application->CreateForm(VuvirOvuzM);
        Application->MainForm->show();
        Application->MainForm->activateWindow();
        shown_ = EventsUntil([] { return QApplication::activeWindow() == VuvirOvuzM; });
    }

    void SetUp() override { ASSERT_TRUE(shown_) << "the window never became active"; }

    static QTemporaryDir& Scratch() {
        static QTemporaryDir scratch;
        return scratch;
    }
    // A folder in the scratch folder, with a Chinese name, made anew for each test.
    QString Folder(const QString& name) {
        const QString folder = Scratch().filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }

    static bool shown_;
};

bool WindowOnWindows::shown_ = false;

// Before anything else has been shown: a box takes the activation and the focus.
TEST_F(WindowOnWindows, FirstFocusIsTheCreateButton) {
    EXPECT_EQ(QApplication::focusWidget(), VuvirOvuzM->Button1);
}

TEST_F(WindowOnWindows, HasAFixedSingleLineFrameWithMinimiseButNoMaximise) {
    const LONG_PTR style = ::GetWindowLongPtrW(WindowOf(VuvirOvuzM), GWL_STYLE);
    EXPECT_EQ(style & WS_THICKFRAME, 0) << "a sizing frame";
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0) << "a maximise button";
    EXPECT_NE(style & WS_MINIMIZEBOX, 0) << "no minimise button";
    EXPECT_NE(style & WS_SYSMENU, 0) << "no system menu";
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION) << "no title bar";
}

TEST_F(WindowOnWindows, BoxesHaveAFixedFrameWithoutMaximise) {
    LONG_PTR style = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box && box->isVisible()) {
                style = ::GetWindowLongPtrW(WindowOf(box), GWL_STYLE);
                box->reject();
            }
        }
    });
    poll.start(50);
    MessageBoxA(Application->Handle(), QStringLiteral("文件不存在！"),
                QStringLiteral("Zandrelv1.2 文件监督：帮助失败！"), MB_ICONERROR);
    ASSERT_NE(style, -1) << "no box came up";
    EXPECT_EQ(style & WS_THICKFRAME, 0) << "a sizing frame";
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0) << "a maximise button";
    EXPECT_NE(style & WS_SYSMENU, 0) << "no system menu";
}

// Each file field's double-click opens the system's dialog with its title and file
// types, in the current folder; a bare name typed there comes back with the default
// extension, as a path with backslashes in the field, and sets the field's flag.
TEST_F(WindowOnWindows, SystemDialogsFillTheFieldsWithWindowsPaths) {
    struct Case {
        const char* field;
        void (TVuvirOvuzM::*doubleClick)(TObject*);
        TLabeledEdit* TVuvirOvuzM::*edit;
        bool (TVuvirOvuzM::*chosen)() const;
        std::wstring title;
        std::vector<std::wstring> fileTypes;
        QString typed;
        QString chosenName;
    };
    const Case cases[] = {
        {"key",
         &TVuvirOvuzM::LabeledEdit3DblClick,
         &TVuvirOvuzM::LabeledEdit3,
         &TVuvirOvuzM::IsKeyChosen,
         L"Zandrelv1.2 打开文件：",
         {L"密匙文件[*.KEY]"},
         QStringLiteral("新密匙"),
         QStringLiteral("新密匙.key")},
        {"output",
         &TVuvirOvuzM::LabeledEdit4DblClick,
         &TVuvirOvuzM::LabeledEdit4,
         &TVuvirOvuzM::IsOutputChosen,
         L"Zandrelv1.2 保存为：",
         {L"所有文件[*.*]", L"TXT文本[*.TXT]"},
         QStringLiteral("密文 一"),
         QStringLiteral("密文 一.Txt")},
    };
    const QString folder = Folder(QStringLiteral("对话框"));
    ASSERT_TRUE(QDir::setCurrent(folder));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        DialogSeen seen;
        std::thread answer([&] { seen = AnswerSystemDialog(c.title, c.typed.toStdWString()); });
        (VuvirOvuzM->*c.doubleClick)(nullptr);
        answer.join();
        ASSERT_TRUE(seen.found) << "no system dialog with the title";
        EXPECT_EQ(seen.fileTypes, c.fileTypes);
        ASSERT_TRUE(seen.answered) << "no name box or OK button";
        const QString shown = (VuvirOvuzM->*c.edit)->text();
        EXPECT_EQ(
            shown.toStdWString(),
            QDir::toNativeSeparators(folder + QLatin1Char('/') + c.chosenName).toStdWString());
        EXPECT_FALSE(shown.contains(QLatin1Char('/')));
        EXPECT_TRUE((VuvirOvuzM->*c.chosen)());
    }
}

// Sets the default value of HKEY_CLASSES_ROOT\`key` to `value`.
bool SetClassValue(const std::wstring& key, const std::wstring& value) {
    HKEY opened = nullptr;
    if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const bool set =
        ::RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         bytes) == ERROR_SUCCESS;
    ::RegCloseKey(opened);
    return set;
}

// The companion and the documents the help menu opens are started through the shell
// with show command 8 (shown, not activated), which the stand-in companion records
// with its argument string: once as the companion, once as the viewer of a type of
// document registered for the test.
TEST_F(WindowOnWindows, TheShellStartsProgramsAndDocumentsWithoutActivation) {
    const QString folder = Folder(QStringLiteral("外壳"));
    const QString probe = folder + QStringLiteral("/Pellivox.exe");
    ASSERT_TRUE(QFile::copy(
        QCoreApplication::applicationDirPath() + QStringLiteral("/Pellivox.exe"), probe));
    const QString document = folder + QStringLiteral("/说明.zprobe");
    ASSERT_TRUE(QFile(document).open(QIODevice::WriteOnly));
    ASSERT_TRUE(SetClassValue(L".zprobe", L"ZandrelProbe"));
    ASSERT_TRUE(
        SetClassValue(L"ZandrelProbe\\shell\\open\\command",
                      L"\"" + QDir::toNativeSeparators(probe).toStdWString() + L"\" \"%1\""));
    struct Case {
        const char* what;
        std::function<void()> start;
        QString arguments; // what the record's first line holds
    };
    const Case cases[] = {
        {"联系我...", [] { VuvirOvuzM->N6Click(nullptr); }, QStringLiteral("2 1")},
        {"a document",
         [&] { ShellExecuteA(QStringLiteral("open"), document, QString(), QString()); },
         QLatin1Char('"') + QDir::toNativeSeparators(document) + QLatin1Char('"')},
    };
    const QString record = folder + QStringLiteral("/companion-started.txt");
    SetProgramDirectoryOverride(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(record);
        c.start();
        QStringList lines;
        EventsUntil([&] {
            QFile file(record);
            if (file.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            return lines.size() == 3; // two lines and the empty rest
        });
        ASSERT_EQ(lines.size(), 3) << "the stand-in left no record";
        EXPECT_EQ(lines[0].toStdWString(), c.arguments.toStdWString());
        EXPECT_EQ(lines[1].toStdString(), "8");
    }
    SetProgramDirectoryOverride(Scratch().path());
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L".zprobe");
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ZandrelProbe");
}

// The boxes that name a file name it as the fields do: the readme that is missing,
// and the backup that keeps a key from being written over.
TEST_F(WindowOnWindows, BoxesShowWindowsPaths) {
    QStringList texts;
    SetMessageBoxHandler([&texts](const MessageBoxRequest& request) {
        texts << request.text;
        return IDOK;
    });
    const QString folder = Folder(QStringLiteral("旧密匙"));
    for (const QString& name : {QStringLiteral("旧.key"), QStringLiteral("旧.BAK")}) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    VuvirOvuzM->N9Click(nullptr); // no readme in the scratch folder
    DialogSeen seen;
    // A whole path: the dialog starts in the folder of the file it last gave.
    const std::wstring typed =
        QDir::toNativeSeparators(folder + QStringLiteral("/旧")).toStdWString();
    std::thread answer([&] { seen = AnswerSystemDialog(L"Zandrelv1.2 保存为：", typed); });
    VuvirOvuzM->Button1Click(nullptr);
    answer.join();
    SetMessageBoxHandler(nullptr);
    ASSERT_TRUE(seen.answered);

    const QString readme = QDir::toNativeSeparators(Scratch().filePath(QStringLiteral("读我.txt")));
    const QString backup = QDir::toNativeSeparators(folder + QStringLiteral("/旧.BAK"));
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts[0].toStdWString(),
              (QStringLiteral("文件 \"") + readme + QStringLiteral("\" 不存在！")).toStdWString());
    EXPECT_TRUE(texts[1].contains(QStringLiteral("\"") + backup + QStringLiteral("\"")))
        << texts[1].toStdString();
}

// A key made, loaded and moved to its backup name, and a file written and read, in a
// folder whose path is well over 260 characters.
TEST_F(WindowOnWindows, WorksInFoldersDeeperThanTheOldPathLimit) {
    QString deep = Scratch().path();
    while (deep.size() <= 300)
        deep +=
            QStringLiteral("/很长的文件夹名字很长的文件夹名字很长的文件夹名字-a-long-folder-name");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString keyPath = deep + QStringLiteral("/密匙.key");
    ASSERT_GT(QDir::toNativeSeparators(keyPath).size(), 260);

    auto key = std::make_unique<KeyBuffer>();
    GenerateKey(*key);
    SaveKeyFile(FileSystemPath(keyPath).toStdString(), *key);
    auto loaded = std::make_unique<KeyBuffer>();
    LoadKeyFile(FileSystemPath(keyPath).toStdString(), *loaded);
    EXPECT_EQ(loaded->bytes, key->bytes);
    EXPECT_TRUE(FileExists(keyPath));

    ASSERT_TRUE(QDir::setCurrent(deep));
    QString movedTo;
    ASSERT_TRUE(MoveToBackup(keyPath, {}, &movedTo));
    EXPECT_EQ(QDir::cleanPath(movedTo), deep + QStringLiteral("/密匙.BAK"));
    EXPECT_FALSE(FileExists(keyPath));
    ASSERT_TRUE(QDir::setCurrent(Scratch().path()));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    Application->Initialize();
    Application->Title = QStringLiteral("Zandrelv1.2");
    return RUN_ALL_TESTS();
}
