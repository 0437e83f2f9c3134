// The window's file layer on Windows, in a folder and with names outside every ANSI
// code page but the Chinese one (and outside that one too: the system's code page
// under wine is not Chinese). Checked against what Qt, which calls the UTF-16 entry
// points itself, sees in the folder. And Qt's own texts, from the translations and
// the qt.conf built into the program.
#include "app/BackupMove.h"
#include "keyfile/KeyFileStore.h"
#include "platform/FileUtils.h"
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

// Text that starts with a CJK ideograph (not Qt's English source text).
bool IsChinese(const QString& text) {
    return !text.isEmpty() && text.front() >= QChar(0x4E00) && text.front() <= QChar(0x9FFF);
}

class WindowsPaths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        ASSERT_TRUE(QDir(root_.path()).mkdir(QStringLiteral("文件夹")));
        folder_ = root_.filePath(QStringLiteral("文件夹"));
    }
    QString Path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }
    QStringList Names() const { return QDir(folder_).entryList(QDir::Files); }

    QTemporaryDir root_;
    QString folder_;
};

TEST_F(WindowsPaths, HandsTheSystemLayerUtf8AndReadsItBack) {
    const QString name = QStringLiteral("C:/文件夹/密匙 ключ.key");
    EXPECT_EQ(FileSystemPath(name), name.toUtf8());
    EXPECT_EQ(FromFileSystemPath(FileSystemPath(name)), name);
}

TEST_F(WindowsPaths, FilesKeepTheirNamesThroughEveryCall) {
    const QString data = Path(QStringLiteral("数据.txt"));
    const int out = FileCreate(data);
    ASSERT_NE(out, INVALID_FILE_HANDLE);
    ASSERT_EQ(FileWrite(out, "abc", 3), 3);
    ASSERT_TRUE(FileClose(out));
    EXPECT_EQ(Names(), QStringList{QStringLiteral("数据.txt")});
    EXPECT_TRUE(FileExists(data));

    const int in = FileOpen(data, fmOpenRead);
    ASSERT_NE(in, INVALID_FILE_HANDLE);
    char read[4] = {};
    EXPECT_EQ(FileRead(in, read, 4), 3);
    EXPECT_STREQ(read, "abc");
    ASSERT_TRUE(FileClose(in));

    const QString moved = Path(QStringLiteral("备份.BAK"));
    ASSERT_TRUE(RenameFile(data, moved));
    EXPECT_EQ(Names(), QStringList{QStringLiteral("备份.BAK")});
    EXPECT_TRUE(SameFile(moved, QDir(folder_).filePath(QStringLiteral("./备份.BAK"))));
    EXPECT_FALSE(FileExists(data));
    ASSERT_TRUE(DeleteFile(moved));
    EXPECT_TRUE(Names().isEmpty());
}

// What failed under wine with the ANSI code page: a key saved in and loaded from a
// Chinese folder, and the move to the backup name in the current directory.
TEST_F(WindowsPaths, KeysAndBackupsInAChineseFolder) {
    const QString keyPath = Path(QStringLiteral("密匙.key"));
    auto key = std::make_unique<KeyBuffer>();
    GenerateKey(*key);
    SaveKeyFile(FileSystemPath(keyPath).toStdString(), *key);
    auto loaded = std::make_unique<KeyBuffer>();
    LoadKeyFile(FileSystemPath(keyPath).toStdString(), *loaded);
    EXPECT_EQ(loaded->KeyLength, key->KeyLength);
    EXPECT_EQ(loaded->bytes, key->bytes);

    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    QString movedTo;
    const bool moved = MoveToBackup(keyPath, {}, &movedTo);
    QDir::setCurrent(current);
    ASSERT_TRUE(moved);
    EXPECT_EQ(QDir::cleanPath(movedTo), Path(QStringLiteral("密匙.BAK")));
    EXPECT_EQ(Names(), QStringList{QStringLiteral("密匙.BAK")});
}

// The program's qt.conf points Qt at the translations built into it: nothing is
// looked up under the folder Qt was built in on the build machine.
TEST(QtTexts, AreChineseFromTheBuiltInTranslations) {
    int argc = 1;
    char name[] = "wine_paths";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    EXPECT_EQ(QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral(":/translations"));
    EXPECT_EQ(QDir(QLibraryInfo::path(QLibraryInfo::PrefixPath)),
              QDir(QCoreApplication::applicationDirPath()));
    InstallTranslations(&application, UiLanguage::Chinese);
    const std::pair<const char*, const char*> texts[] = {
        {"QFileDialog", "Look in:"}, {"QFileDialog", "File &name:"}, {"QPlatformTheme", "Cancel"}};
    for (const auto& [context, text] : texts) {
        const QString shown = QCoreApplication::translate(context, text);
        EXPECT_TRUE(IsChinese(shown)) << context << " " << text << ": " << shown.toStdString();
    }
}

} // namespace
