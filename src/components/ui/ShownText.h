#pragma once

#include <QString>

class QLabel;

// Text from the database or a file is shown as written. Labels, tooltips and message boxes
// would take text that looks like HTML for rich text: render it, fetch the images it names,
// change the look of a caption.
namespace ShownText {

// A tooltip that shows `text` as written (text Qt would take for rich text is escaped).
QString toolTip(const QString &text);

// A text for a chart (titles, axis titles, legend markers, slice and point labels): Qt Charts
// renders all of them as rich text, always, so the text is escaped and its line breaks kept.
QString chartText(const QString &text);

// Makes `label` show its text as written; returns it.
QLabel *plain(QLabel *label);

} // namespace ShownText
