#pragma once
#include <QCoreApplication>
#include <QString>

// Every text the status line shows about an encryption or a decryption, in one
// table, so that the words stay alike and a translation finds them together. They
// are the main window's texts, translated in its context.
namespace StatusTexts {

// What runs, as the line names it.
inline QString Encrypting() {
    return QCoreApplication::translate("TVuvirOvuzM", "加密");
}
inline QString Decrypting() {
    return QCoreApplication::translate("TVuvirOvuzM", "解密");
}

inline QString Running(const QString& operation) {
    return QCoreApplication::translate("TVuvirOvuzM", "正在%1……按 Esc 键取消").arg(operation);
}
inline QString RunningThenClose(const QString& operation) {
    return QCoreApplication::translate("TVuvirOvuzM", "正在%1……完成后关闭窗口，按 Esc 键立即取消")
        .arg(operation);
}
inline QString Completed(const QString& operation) {
    return QCoreApplication::translate("TVuvirOvuzM", "已完成%1").arg(operation);
}
inline QString Cancelled(const QString& operation) {
    return QCoreApplication::translate("TVuvirOvuzM", "已取消%1").arg(operation);
}
// After the failure box: the cause, in the words of the table below or the system's.
inline QString Failed(const QString& operation, const QString& cause) {
    return QCoreApplication::translate("TVuvirOvuzM", "%1失败：%2").arg(operation, cause);
}

// The causes of a failure.
inline QString OutputNameTaken() {
    return QCoreApplication::translate("TVuvirOvuzM", "输出文件名已被占用");
}
inline QString OutputNotMoved() {
    return QCoreApplication::translate("TVuvirOvuzM", "原输出文件无法改名为备份文件");
}
inline QString OutputNotCreated() {
    return QCoreApplication::translate("TVuvirOvuzM", "无法创建输出文件");
}
inline QString OutputNotWritten() {
    return QCoreApplication::translate("TVuvirOvuzM", "无法写入输出文件");
}
inline QString OutputFolderMissing() {
    return QCoreApplication::translate("TVuvirOvuzM", "输出文件夹不存在");
}
inline QString FolderNotRestored() {
    return QCoreApplication::translate("TVuvirOvuzM", "无法恢复原来的输出文件和备份文件");
}
inline QString KeyMissing() {
    return QCoreApplication::translate("TVuvirOvuzM", "密匙文件不存在");
}
inline QString KeyNotValid() {
    return QCoreApplication::translate("TVuvirOvuzM", "密匙文件格式错误");
}
inline QString InputMissing() {
    return QCoreApplication::translate("TVuvirOvuzM", "输入文件不存在");
}
inline QString InputNotCipherText() {
    return QCoreApplication::translate("TVuvirOvuzM", "输入文件不是有效的密文");
}
inline QString ByteNotInKey() {
    return QCoreApplication::translate("TVuvirOvuzM", "输入文件中有密匙里没有的字节");
}
inline QString FileInUse() {
    return QCoreApplication::translate("TVuvirOvuzM", "文件正被另一个操作使用");
}
inline QString AccessDenied() {
    return QCoreApplication::translate("TVuvirOvuzM", "没有访问文件的权限");
}
inline QString KeyNotAFile() {
    return QCoreApplication::translate("TVuvirOvuzM", "密匙文件不是普通文件");
}
inline QString InputNotAFile() {
    return QCoreApplication::translate("TVuvirOvuzM", "输入文件不是普通文件");
}
inline QString NoSpace() {
    return QCoreApplication::translate("TVuvirOvuzM", "磁盘空间不足");
}
inline QString TooLarge() {
    return QCoreApplication::translate("TVuvirOvuzM", "文件太大");
}
inline QString InputChanged() {
    return QCoreApplication::translate("TVuvirOvuzM", "输入文件在读取时被改变");
}
inline QString OutOfMemory() {
    return QCoreApplication::translate("TVuvirOvuzM", "内存不足");
}
inline QString Unknown() {
    return QCoreApplication::translate("TVuvirOvuzM", "未知错误");
}

} // namespace StatusTexts
