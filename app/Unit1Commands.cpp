// The create, encrypt and decrypt commands, and closing the window while one runs.
#include "app/Unit1.h"

#include "app/BackupMove.h"
#include "app/CommandError.h"
#include "app/FailureCause.h"
#include "app/OperationScope.h"
#include "app/OutputTransaction.h"
#include "app/StatusTexts.h"
#include "app/WindowEngineOptions.h"
#include "app/WindowProgressSink.h"

#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "engine/Limits.h"
#include "keyfile/KeyFileStore.h"
#include "platform/Application.h"
#include "platform/DisplayPath.h"
#include "platform/FileUtils.h"
#include "platform/MessageBox.h"
#include "platform/SysUtils.h"
#include "rules/BackupName.h"
#include "streams/FileInputSource.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProgressBar>
#include <memory>
#include <optional>

namespace {

QString ErrorCaption() {
    return TVuvirOvuzM::tr("出错：");
}

enum class CipherCommand { Encrypt, Decrypt };

// A box that leaves the main window usable: the checks and the encryption's failure.
void ShowErrorBox(const QString& text) {
    MessageBoxA(Application->Handle(), text, ErrorCaption(), MB_ICONERROR);
}

void ShowFailure(CipherCommand command) {
    if (command == CipherCommand::Encrypt)
        ShowErrorBox(TVuvirOvuzM::tr("加密异常！"));
    else
        Application->MessageBox(TVuvirOvuzM::tr("解密异常！"), ErrorCaption(), MB_OKCANCEL);
}

// The text of the first check that fails, in the order the user fixes them.
std::optional<QString> FailedCheck(const TVuvirOvuzM& window) {
    if (!window.IsKeyChosen())
        return TVuvirOvuzM::tr("密匙文件错误！");
    if (!window.IsInputChosen())
        return TVuvirOvuzM::tr("输入文件错误！");
    if (!window.IsOutputChosen())
        return TVuvirOvuzM::tr("输出文件错误！");
    const QString keyPath = window.LabeledEdit3->text();
    const QString inputPath = window.LabeledEdit2->text();
    const QString outputPath = window.LabeledEdit4->text();
    if (!FileExists(keyPath))
        return TVuvirOvuzM::tr("没有找到密匙文件！");
    if (!FileExists(inputPath))
        return TVuvirOvuzM::tr("没有找到要加密的文件！");
    // By text and by identity: a path spelt differently (another case on a folding
    // file system, "./", a link) would otherwise move the input or the key away
    // before it is read.
    if (outputPath == inputPath || SameFile(outputPath, inputPath) || SameFile(outputPath, keyPath))
        return TVuvirOvuzM::tr("输出文件不能与输入文件相同！");
    return std::nullopt;
}

// The start number as the field holds it; one above the limit is replaced by a newly
// drawn one first. A text that is no number raises EConvertError, which leaves the
// command for the standard exception box.
std::int32_t StartNumberOf(TVuvirOvuzM& window) {
    if (StrToInt(window.LabeledEdit1->text()) > StartNumberLimit)
        window.LabeledEdit1DblClick(nullptr);
    return StrToInt(window.LabeledEdit1->text());
}

// The text of the create command's failure box. When an older backup holds the
// backup name, replacing either file would lose a key; the second line names it.
QString CreateFailureText(const QString& path) {
    const QString failed = TVuvirOvuzM::tr("创建密匙文件失败！");
    if (path.isEmpty() || !FileExists(path))
        return failed;
    const QFileInfo backup(FromFileSystemPath(
        QByteArray::fromStdString(BackupName(FileSystemPath(path).toStdString()))));
    if (!backup.exists())
        return failed;
    return failed + TVuvirOvuzM::tr("\n备份文件 \"%1\" 已经存在，不能再备份密匙文件。")
                        .arg(MessagePath(backup.absoluteFilePath()));
}

void ResetProgress(TVuvirOvuzM& window) {
    window.ProgressBar1->setValue(0);
    window.ProgressBar1->repaint();
}

void RunCipherCommand(TVuvirOvuzM& window, CipherCommand command) {
    if (const std::optional<QString> failed = FailedCheck(window)) {
        ShowErrorBox(*failed);
        return;
    }
    const QString keyPath = window.LabeledEdit3->text();
    const QString inputPath = window.LabeledEdit2->text();
    const QString outputPath = window.LabeledEdit4->text();
    const bool encrypt = command == CipherCommand::Encrypt;

    const QString operation = encrypt ? StatusTexts::Encrypting() : StatusTexts::Decrypting();
    OperationScope running(window, encrypt ? window.Button2 : window.Button3, operation);
    const auto failed = [&](const QString& cause) {
        running.EndWithStatus(StatusTexts::Failed(operation, cause));
        running.Stopped();
        ShowFailure(command);
    };

    OutputTransaction transaction(outputPath, {inputPath, keyPath});
    try {
        transaction.Begin();
    } catch (...) {
        failed(FailureCause(std::current_exception(), keyPath));
        return;
    }
    // A text that is no number leaves the command here, for the standard exception
    // box; the transaction, left unended, puts the folder back on the way out.
    const std::int32_t startOffset = encrypt ? StartOffsetFor(StartNumberOf(window)) : 0;

    FileOutputSink& output = transaction.Output();
    WindowProgressSink progress(
        window.ProgressBar1, [&output] { output.Flush(); },
        [&window] { return window.IsCancelRequested(); });
    try {
        if (encrypt)
            WriteCipherHeader(output, startOffset);
        SetCursor(&window, crHourGlass);
        auto key = std::make_unique<KeyBuffer>();
        LoadKeyFile(FileSystemPath(keyPath).toStdString(), *key);
        {
            RegularFileInput input(FileSystemPath(inputPath).toStdString());
            // One worker per core the window may use, as the command-line tool does
            // (under an affinity or a CPU quota, more would only take turns), up to
            // what the window's memory leaves room for when encrypting.
            const EngineOptions engine =
                WindowEngineOptions(encrypt ? WindowRun::Encrypt : WindowRun::Decrypt, CPUCount());
            if (encrypt)
                EncodeStream(*key, input.Source(), input.Size(), startOffset, output, progress,
                             engine);
            else
                DecodeStream(*key, input.Source(), input.Size(), output, progress, engine);
        }
        // No report point follows: from here the new output is completed, however
        // late an Esc comes.
        transaction.Commit();
        ResetProgress(window);
        running.EndWithStatus(StatusTexts::Completed(operation));
    } catch (const OperationCancelled&) {
        ResetProgress(window);
        if (transaction.Cancel())
            running.EndWithStatus(StatusTexts::Cancelled(operation));
        else
            failed(StatusTexts::FolderNotRestored()); // the user must see that
    } catch (...) {
        // Closed before the box, so the user may look at the output meanwhile.
        transaction.Fail();
        failed(FailureCause(std::current_exception(), keyPath));
    }
    SetCursor(&window, crDefault);
}

} // namespace

void TVuvirOvuzM::Button1Click(TObject*) {
    // On the heap: a create command may run inside another one's dialog.
    auto key = std::make_unique<KeyBuffer>();
    GenerateKey(*key);

    SaveDialog1->DefaultExt = QStringLiteral(".key");
    SaveDialog1->Filter = KeyFileFilter();
    if (!SaveDialog1->Execute())
        return;

    const QString path = SaveDialog1->FileName;
    bool backedUp = false;
    try {
        // A key file replaced without a backup would take every file encrypted with
        // it along: without a backup nothing is written.
        if (!MoveToBackup(path, {}))
            throw CommandError("the key file cannot be moved to its backup name");
        backedUp = true;
        // Created new: a name taken again by now (a link another user planted) is
        // refused, not written through.
        CreateKeyFile(FileSystemPath(path).toStdString(), *key);
    } catch (...) {
        Application->MessageBox(backedUp ? tr("创建密匙文件失败！") : CreateFailureText(path),
                                tr("文件监督："), MB_OKCANCEL);
    }
}

void TVuvirOvuzM::Button2Click(TObject*) {
    RunCipherCommand(*this, CipherCommand::Encrypt);
}

void TVuvirOvuzM::Button3Click(TObject*) {
    RunCipherCommand(*this, CipherCommand::Decrypt);
}

void TVuvirOvuzM::CancelOperations() {
    runs_.RequestCancel();
}

void TVuvirOvuzM::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        IsOperationRunning()) {
        CancelOperations();
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}

void TVuvirOvuzM::closeEvent(QCloseEvent* event) {
    if (runs_.RequestClose()) {
        // The window stays until the operation has finished; then it closes. The line
        // says that the request was heard.
        Panel1->SetCaption(runs_.Status());
        event->ignore();
        return;
    }
    TForm::closeEvent(event);
}
