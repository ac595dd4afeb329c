#pragma once

#include <QString>

class QDate;
class QDateTime;

// Building blocks of SQL text. Every value that is put into a statement goes through one of these;
// nothing else builds literals.

// A MySQL string literal: the value between single quotes with the single quote, the backslash,
// NUL and Ctrl+Z (ASCII 26) escaped, so that no value can end the literal (the session never
// runs with NO_BACKSLASH_ESCAPES). Line breaks stay as they are. Ordinary values come out as
// 'value' exactly.
QString SqlQuote(const QString &value);

// An identifier between backticks, inner backticks doubled (for names built from data).
QString SqlIdent(const QString &name);

// The quoted name of a login's own table: prefix + login + suffix. A name holds at most 64
// characters of the Basic Multilingual Plane; a login that does not fit is cut and followed by
// a short hash of the whole login, so that any login gets a table and two long logins never
// share one. Names are kept in lower case by the server, so a login with capitals gets the
// hash too.
QString SqlUserTable(const QString &prefix, const QString &login, const QString &suffix);

// 'yyyy-mm-dd' between quotes, or the bare digit 0 for a null or zero date.
QString SqlDateLiteral(const QDate &day);

// 'yyyy-mm-dd hh:nn:ss' between quotes.
QString SqlDateTimeLiteral(const QDateTime &moment);

// The shortest text of a number with a point as decimal separator, whatever the locale.
QString FloatToSql(double value);

// Date formats of the program.
QString SqlDateText(const QDate &day);          // yyyy-mm-dd
QString SqlDateTimeText(const QDateTime &moment); // yyyy-mm-dd hh:nn:ss
QString PostMomentText(const QDateTime &moment);  // yyyymmddhhnnss
QString ShowDate(const QDate &day);             // dd.mm.yyyy

// "за dd.mm.yyyy" for one day, "за период с dd.mm.yyyy по dd.mm.yyyy" otherwise.
QString IntervalText(const QDate &from, const QDate &to);

// The platform's day 1 (1899-12-31), stored by the log for "no real date" records.
QDate PlatformDayOne();
