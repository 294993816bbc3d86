#pragma once

#include <QString>

#include <exception>

// An error that ends a command; its text is shown to the user in an error box.
class AppError : public std::exception {
public:
    explicit AppError(QString message) : message_(std::move(message)), bytes_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return bytes_.constData(); }

private:
    QString message_;
    QByteArray bytes_;
};
