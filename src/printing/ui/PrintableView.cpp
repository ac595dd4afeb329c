/*
 * Helpers for views that print grids. component makes a PrintDBGridEh registered by name in the
 * window's TFormPreview. onAction binds an action to a callback whose Print fills the component's
 * macros, title and orientation just before its preview. titleHtml and pageOfPages build the
 * strings that the options use.
 */
#include "PrintableView.h"

#include "PrintDBGridEh.h"
#include "TFormPreview.h"

#include <QAction>
#include <QWidget>

namespace PrintableView {

PrintDBGridEh *component(QWidget &window, const QString &name, DataGrid *grid, qreal marginMm, QObject *owner)
{
    TFormPreview &components = TFormPreview::of(window);
    // Only the QObject parent decides lifetime. The registry keeps a guarded pointer, so a
    // component owned by owner leaves lookups when owner goes.
    auto *c = new PrintDBGridEh(name, grid, owner ? owner : &components);
    c->options().marginsMm = QMarginsF(marginMm, marginMm, marginMm, marginMm);
    components.add(c);
    return c;
}

void onAction(QAction *action, QWidget &window, std::function<Print()> print)
{
    if (!action)
        return;
    QWidget *w = &window;
    QObject::connect(action, &QAction::triggered, w, [w, print = std::move(print)] {
        const Print p = print();
        if (!p.component)
            return;
        p.component->setMacros(p.macros);
        // The title is set on every trigger, so an empty one clears an earlier plain title and the
        // template prints again.
        p.component->setTitleText(p.titleText);
        p.component->preview(w, p.orientation);
    });
}

QString titleHtml(const QList<TitleLine> &lines, int emptyBefore)
{
    QString html = QStringLiteral("<div align=\"center\" style=\"font-family:'Times New Roman'\">");
    auto small = [] { return QStringLiteral("<p style=\"font-size:6pt; margin:0\">&nbsp;</p>"); };
    for (int i = 0; i < emptyBefore; ++i)
        html += small();
    for (const TitleLine &l : lines)
        html += QStringLiteral("<p style=\"font-size:%1pt; margin:0\">%2</p>")
                    .arg(l.points)
                    .arg(l.text.isEmpty() ? QStringLiteral("&nbsp;") : l.text.toHtmlEscaped());
    html += small();
    html += QStringLiteral("</div>");
    return html;
}

QString pageOfPages()
{
    return QStringLiteral("Страница &[Page] из &[Pages]");
}

} // namespace PrintableView
