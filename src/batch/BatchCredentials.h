#pragma once

#include <QString>

// The login name and password of a run: from QUILLARY_USER, the password from QUILLARY_PASSWORD or
// the first line of the file named by QUILLARY_PASSWORD_FILE (readable by its owner only);
// otherwise asked on the terminal (the password without echo), or the password is the first line
// of standard input when that is no terminal. Never taken from the command line, never written.
struct BatchCredentials {
    QString userName;
    QString password;

    // `defaultUser`: DefaultUserName of the local configuration, used when QUILLARY_USER is unset
    // and there is no terminal to ask. Throws BatchError when a value cannot be had.
    static BatchCredentials obtain(const QString &defaultUser);
    // The first line of `path`, refused (BatchError) unless only its owner can read the file.
    static QString passwordFromFile(const QString &path);
};
