#pragma once

#include <QPixmap>

// The background picture of the about and splash windows, painted for the given size.
QPixmap DecorPicture(const QSize &size);
