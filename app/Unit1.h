#pragma once
#include "app/RunState.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"

class QAction;
class QGroupBox;
class QMenu;
class QMenuBar;
class QProgressBar;
class QKeyEvent;

// The main window: a key-creation group, an encrypt/decrypt group and a status line.
//   Unit1.cpp          layout, constructor, FormCreate, status line, file fields
//   Unit1Commands.cpp  create, encrypt and decrypt commands
//   Unit1Help.cpp      the help menu's commands
class TVuvirOvuzM : public TForm {
    Q_OBJECT
public:
    explicit TVuvirOvuzM(QWidget* Owner);
    ~TVuvirOvuzM() override;

    QMenuBar* MainMenu1;
    QAction* N1;
    QMenu* A1;
    QAction* N2;
    QAction* N4;
    TSaveDialog* SaveDialog1;
    TOpenDialog* OpenDialog1;
    TNotebook* Notebook1;
    TPanel* Panel1;
    QGroupBox* GroupBox1;
    TButton* Button1;
    QGroupBox* GroupBox2;
    TLabeledEdit* LabeledEdit1;
    TLabel* Label2;
    TBevel* Bevel1;
    TButton* Button2;
    TLabeledEdit* LabeledEdit2;
    TLabeledEdit* LabeledEdit3;
    TLabeledEdit* LabeledEdit4;
    TButton* Button3;
    QAction* N7;
    QAction* N8;
    QAction* N9;
    QAction* N10;
    QAction* N3;
    QAction* N5;
    QAction* N6;
    QAction* N11;
    QAction* N12;
    QAction* N13;
    QAction* N14;
    QAction* N15;
    TProgressBar* ProgressBar1;

    void N2Click(TObject* Sender);
    void N4Click(TObject* Sender);
    void FormCreate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void LabeledEdit1DblClick(TObject* Sender);
    void Button2Click(TObject* Sender);
    void LabeledEdit3DblClick(TObject* Sender);
    void LabeledEdit2DblClick(TObject* Sender);
    void LabeledEdit4DblClick(TObject* Sender);
    void Button3Click(TObject* Sender);
    void N9Click(TObject* Sender);
    void N1Click(TObject* Sender);
    void N3Click(TObject* Sender);
    void N5Click(TObject* Sender);
    void N6Click(TObject* Sender);
    void N12Click(TObject* Sender);
    void N14Click(TObject* Sender);
    void N15Click(TObject* Sender);

    // The key files' filter of the open and the save dialog.
    static QString KeyFileFilter();

    // Read-only views of the flags, for tests.
    bool IsKeyChosen() const { return KeyChosen; }
    bool IsInputChosen() const { return InputChosen; }
    bool IsOutputChosen() const { return OutputChosen; }
    // True while an encryption or a decryption runs.
    bool IsOperationRunning() const { return runs_.IsRunning(); }
    // What Esc does: every encryption and decryption that runs stops at its next
    // report point (there is one at a time, as their buttons are disabled meanwhile;
    // one running inside a nested key creation stops when that returns to it).
    // Nothing happens when none runs. The request ends with the last of them.
    void CancelOperations();
    bool IsCancelRequested() const { return runs_.IsCancelRequested(); }
    // The running encryptions and decryptions, which OperationScope starts and ends.
    RunState& Runs() { return runs_; }

protected:
    // Closing during an operation ends the program only after it has finished.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool KeyChosen;
    bool InputChosen;
    bool OutputChosen;

    void ApplicationHint(TObject* Sender);
    void BuildLayout();
    void BuildMenu();
    // Names and descriptions for screen readers, in the window's language.
    void DescribeForScreenReaders();

    // Drops onto the key, input and output fields pick the file as their dialogs do.
    void AcceptFileDrops();
    void FileDropped(TLabeledEdit* field, bool& flag, const QString& path);

    RunState runs_;
};

extern TVuvirOvuzM* VuvirOvuzM;
