#pragma once

#include <QString>

// The login name and password of a run: from QUILLARY_USER / QUILLARY_PASSWORD, otherwise asked on
// the terminal (the password without echo). Never taken from the command line, never written.
struct BatchCredentials {
    QString userName;
    QString password;

    // `defaultUser`: DefaultUserName of the local configuration, used when QUILLARY_USER is unset
    // and there is no terminal to ask. Throws BatchError when a value cannot be had.
    static BatchCredentials obtain(const QString &defaultUser);
};
