#pragma once

#include "Column.h"

struct st_mysql_field;

// The QMetaType the Qt MySQL driver gives a field of a result (the field types data sets report).
int fieldMetaType(const st_mysql_field &field);

// An empty column that stores the values of that field.
Column columnFor(const st_mysql_field &field);
