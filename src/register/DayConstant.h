#pragma once

// Kept for the register's callers: the day's constants are read beside the day's data sets.
#include "data/DayConstant.h"
