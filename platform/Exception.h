#pragma once
#include <QString>
#include <exception>

// The class library's base exception: what the standard exception box shows.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : Message(std::move(message)), utf8_(Message.toUtf8()) {}
    const char* what() const noexcept override { return utf8_.constData(); }
    QString Message;

private:
    QByteArray utf8_;
};

// Raised by StrToInt.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
