/*
 * Declares the cursor-shape enum and the graph control class. Data, scale mappings and auto-limit
 * rules live in a heap-held LevelGraphCore and are reached through thin forwarders. Colours, pens
 * and fonts sit in LevelGraphLook, with a few more in the class's own fields; the picture is a
 * QImage. Most setters go through assign, which ignores an equal value and otherwise calls
 * UpdateChanges. A handful store their value without redrawing, so their effect appears only when
 * something else triggers recomputation.
 */
#pragma once

#include "LevelGraphLook.h"
#include "components/LevelGraphCore.h"

#include <QImage>
#include <QWidget>

#include <memory>

// Selected through setCursorType, which redraws on change.
enum TMarvenelCursorType { mv_cursor_VLine = 0, mv_cursor_BigCross = 1, mv_cursor_Cross = 2 };

// The time-series graph control: up to 16 graphs over one interval of equal buckets, drawn into
// an off-screen picture that is recomputed only when NeedRecalc is set. The data side lives in
// LevelGraphCore, the drawing in LevelGraphPainter; this class holds the properties, the picture
// and the user's cursor. Setters store a changed value and redraw where the property does.
class TLevelGraph : public QWidget
{
    Q_OBJECT
public:
    // Taken from the core, so the pen array in LevelGraphLook and the core's per-graph arrays
    // agree on the valid range 0..MaxGraphs-1.
    static constexpr int MaxGraphs = LevelGraphCore::MaxGraphs;
    // The point limit of the store the core holds.
    static constexpr int MaxPoints = LevelPointStore::MaxPoints;

    explicit TLevelGraph(QWidget *parent = nullptr);
    ~TLevelGraph() override;

    // Data.
    void AddPoint(int graph, TDateTime time, double value, bool alarm = false) { m_core->AddPoint(graph, time, value, alarm); }
    // These data forwarders do not set NeedRecalc. Call UpdateChanges after changing points to see
    // the result.
    double GetPoint(int graph, TDateTime time) const { return m_core->GetPoint(graph, time); }
    void DelPoint(int graph, TDateTime time) { m_core->DelPoint(graph, time); }
    void ResetGraph(int graph) { m_core->ResetGraph(graph); }
    void ResetData() { m_core->ResetData(); }
    const LevelPointStore &Points() const { return m_core->Points; }
    // Mutable references into the core's per-graph arrays. Writing through them does not trigger a
    // redraw.
    std::array<double, MaxGraphs> &GraphValueMin() { return m_core->GraphValueMin; }
    std::array<double, MaxGraphs> &GraphValueMax() { return m_core->GraphValueMax; }

    // Axes and mappings (in the coordinates of BufferBitmap).
    void CalcRegion();
    // Read-only view of the scale; its fields are changed only through the setters below.
    const LevelScale &Scale() const { return m_core->Scale; }
    // These mappings use the layout from the last CalcRegion. That layout is in image coordinates,
    // which match widget coordinates except right after ExportImage.
    double TimeToIndex(TDateTime t) const { return Scale().TimeToIndex(t); }
    double IndexToScreenX(double index) const { return Scale().IndexToScreenX(index); }
    double TimeToScreenX(TDateTime t) const { return Scale().TimeToScreenX(t); }
    double YToScreen(double y) const { return Scale().YToScreen(y); }
    double ScreenToIX(double x) const { return Scale().ScreenToIX(x); }
    TDateTime ScreenToTime(double x) const { return Scale().ScreenToTime(x); }
    double ScreenToY(double y) const { return Scale().ScreenToY(y); }
    // Static forwarders, so they can be called without a control.
    static double TranslateVal(double v, double a, double b, double c, double d) { return LevelScale::TranslateVal(v, a, b, c, d); }
    static double CalcStartNetPoint(double value, double step) { return LevelScale::CalcStartNetPoint(value, step); }
    // recalculate calls this before LevelScale::recalcY; calling it alone does not redraw.
    void CheckAutoLimits() { m_core->CheckAutoLimits(); }
    void CheckDeltaY() { m_core->CheckDeltaY(); }
    // Marks the picture for recomputation and repaints.
    void UpdateChanges();
    // True from construction until the first recalculation completes, and again after every change
    // or export.
    bool NeedRecalc() const { return m_needRecalc; }

    // Painting. A fault inside a paint beeps and is swallowed; the next paint tries again.
    void Paint();
    // recalculate reaches the painter through these virtuals, so a subclass can override a step.
    // ExportImage uses LevelGraphPainter directly and bypasses them.
    virtual void PaintBackGround(QPainter &canvas, bool noFill);
    virtual void PaintXScale(QPainter &canvas);
    virtual void PaintYScale(QPainter &canvas);
    virtual void PaintGraphs(QPainter &canvas);
    virtual void PaintMultiGraph(QPainter &canvas);
    virtual void PaintCursor(QPainter &canvas);
    // Renders the picture at the given size into BufferBitmap (until the next paint).
    void ExportImage(int width, int height, bool plain);
    // After ExportImage this holds the exported picture at the requested size; the next paint
    // replaces it.
    const QImage &BufferBitmap() const { return m_buffer; }

    // Pens of the graphs in an ini file.
    void SaveToIni();
    // Reads the pens from the section named after objectName in IniName's file. Does nothing when
    // IniName is empty.
    void LoadFromIni();
    void LoadDemoData() { m_core->LoadDemoData(); }
    void Change();

    // Properties.
    QPen BorderPen() const { return m_look.BorderPen; }
    void setBorderPen(const QPen &pen);
    TColor BackColor() const { return m_look.BackColor; }
    // Setters built on assign redraw only when the value actually changes.
    void setBackColor(TColor color) { assign(m_look.BackColor, color); }
    TColor GraphBackColor() const { return m_look.GraphBackColor; }
    void setGraphBackColor(TColor color) { assign(m_look.GraphBackColor, color); }
    int GraphTop() const { return Scale().GraphTop; }
    // Layout fields go straight into the scale. They take effect at the next CalcRegion, which
    // assign's UpdateChanges triggers.
    void setGraphTop(int v) { assign(m_core->Scale.GraphTop, v); }
    int GraphLeft() const { return Scale().GraphLeft; }
    void setGraphLeft(int v) { assign(m_core->Scale.GraphLeft, v); }
    int GraphSubWidth() const { return Scale().GraphSubWidth; }
    void setGraphSubWidth(int v) { assign(m_core->Scale.GraphSubWidth, v); }
    int GraphSubHeight() const { return Scale().GraphSubHeight; }
    void setGraphSubHeight(int v) { assign(m_core->Scale.GraphSubHeight, v); }
    int GraphCount() const { return m_core->Rules.GraphCount; }
    // Stored in the core's rules; the core and painter decide how many graphs are used.
    void setGraphCount(int v) { assign(m_core->Rules.GraphCount, v); }
    bool ShowScaleY() const { return m_look.ShowScaleY; }
    void setShowScaleY(bool v) { assign(m_look.ShowScaleY, v); }
    bool ShowScaleX() const { return m_look.ShowScaleX; }
    void setShowScaleX(bool v) { assign(m_look.ShowScaleX, v); }
    double YMax() const { return Scale().YMax; }
    void setYMax(double v) { assign(m_core->Scale.YMax, v); }
    double YMin() const { return Scale().YMin; }
    void setYMin(double v) { assign(m_core->Scale.YMin, v); }
    QString AddYScaleStr() const { return m_addYScaleStr; }
    void setAddYScaleStr(const QString &v) { assign(m_addYScaleStr, v); }
    QString AddXScaleStr() const { return m_addXScaleStr; }
    void setAddXScaleStr(const QString &v) { assign(m_addXScaleStr, v); }
    bool ShowCursor() const { return m_look.ShowCursor; }
    void setShowCursor(bool v) { assign(m_look.ShowCursor, v); }
    bool ShowBorder() const { return m_look.ShowBorder; }
    void setShowBorder(bool v) { assign(m_look.ShowBorder, v); }
    QPen CursorPen() const { return m_look.CursorPen; }
    void setCursorPen(const QPen &pen);
    bool Transparent() const { return m_look.Transparent; }
    void setTransparent(bool v);
    bool EnablePresentArray() const { return m_core->Rules.EnablePresentArray; }
    void setEnablePresentArray(bool v) { assign(m_core->Rules.EnablePresentArray, v); }
    int CurrentGraph() const { return m_currentGraph; }
    // Stored without redraw. It only decides which pen an out-of-range index in GraphPen or
    // setGraphPen addresses.
    void setCurrentGraph(int v) { m_currentGraph = v; }
    // An index outside 0..15 addresses CurrentGraph.
    QPen GraphPen(int index) const;
    void setGraphPen(int index, const QPen &pen);
    bool AutoYMax() const { return m_core->Rules.AutoYMax; }
    // The auto-limit flags are stored without redraw and apply at the next recalculation.
    void setAutoYMax(bool v) { m_core->Rules.AutoYMax = v; }
    bool AutoYMin() const { return m_core->Rules.AutoYMin; }
    void setAutoYMin(bool v) { m_core->Rules.AutoYMin = v; }
    TDateTime StartTime() const { return Scale().StartTime; }
    // Interval bounds are stored without redraw. The arrow keys read them directly to stop the
    // cursor.
    void setStartTime(TDateTime t) { m_core->Scale.StartTime = t; }
    TDateTime StopTime() const { return Scale().StopTime; }
    void setStopTime(TDateTime t) { m_core->Scale.StopTime = t; }
    TDateTime CursorTime() const { return m_core->CursorTime; }
    // Mouse presses and arrow keys move the cursor through here, so each move redraws.
    void setCursorTime(TDateTime t) { assign(m_core->CursorTime, t); }
    int CursorPosition() const { return m_cursorPosition; }
    // Stored only; nothing here reads it.
    void setCursorPosition(int v) { m_cursorPosition = v; }
    TMarvenelCursorType CursorType() const { return m_cursorType; }
    void setCursorType(TMarvenelCursorType v) { assign(m_cursorType, v); }
    double CursorY() const { return m_cursorY; }
    void setCursorY(double v) { assign(m_cursorY, v); }
    TDateTime DataStep() const { return Scale().DataStep; }
    // Also the distance one arrow-key press moves the cursor.
    void setDataStep(TDateTime days);
    int ArraySize() const { return m_arraySize; }
    // 10..3000; anything else is refused with a message.
    void setArraySize(int v);
    QString IniName() const { return m_iniName; }
    // A changed non-empty name loads the pens at once. The destructor saves them when a name is
    // set.
    void setIniName(const QString &name);
    double YLabelStep() const { return m_core->YLabelStep; }
    void setYLabelStep(double v) { assign(m_core->YLabelStep, v); }
    bool MinYLabel() const { return m_minYLabel; }
    void setMinYLabel(bool v) { assign(m_minYLabel, v); }
    bool MaxYLabel() const { return m_maxYLabel; }
    void setMaxYLabel(bool v) { assign(m_maxYLabel, v); }
    TDateTime XLabelStep() const { return Scale().XLabelStep; }
    void setXLabelStep(TDateTime v) { assign(m_core->Scale.XLabelStep, v); }
    bool MinXLabel() const { return m_look.MinXLabel; }
    void setMinXLabel(bool v) { assign(m_look.MinXLabel, v); }
    bool MaxXLabel() const { return m_look.MaxXLabel; }
    void setMaxXLabel(bool v) { assign(m_look.MaxXLabel, v); }
    bool ShowLabelNet() const { return m_showLabelNet; }
    void setShowLabelNet(bool v) { assign(m_showLabelNet, v); }
    QPen LabelNetPen() const { return m_look.LabelNetPen; }
    void setLabelNetPen(const QPen &pen);
    TDateTime SecondNetStepX() const { return m_secondNetStepX; }
    void setSecondNetStepX(TDateTime v) { assign(m_secondNetStepX, v); }
    double SecondNetStepY() const { return m_secondNetStepY; }
    void setSecondNetStepY(double v) { assign(m_secondNetStepY, v); }
    QPen SecondNetPen() const { return m_secondNetPen; }
    void setSecondNetPen(const QPen &pen);
    bool ShowSecondNet() const { return m_showSecondNet; }
    // Stored without redraw.
    void setShowSecondNet(bool v) { m_showSecondNet = v; }
    TDateTime NewStartTime() const { return m_core->NewStartTime(); }
    // Forwarded to the core as-is, without a redraw.
    void setNewStartTime(TDateTime t) { m_core->setNewStartTime(t); }
    TDateTime NewStopTime() const { return m_core->NewStopTime(); }
    void setNewStopTime(TDateTime t) { m_core->setNewStopTime(t); }
    TDateTime NewCursorTime() const { return m_core->NewCursorTime(); }
    void setNewCursorTime(TDateTime t) { m_core->setNewCursorTime(t); }
    bool NewIntervalAccepted() const { return m_core->NewIntervalAccepted(); }
    void setNewIntervalAccepted(bool v) { m_core->setNewIntervalAccepted(v); }
    QFont XScaleFont() const { return m_look.XScaleFont; }
    void setXScaleFont(const QFont &font);
    QFont YScaleFont() const { return m_look.YScaleFont; }
    void setYScaleFont(const QFont &font);
    // The colours the scale and legend fonts draw in.
    TColor XScaleFontColor() const { return m_look.XScaleFontColor; }
    void setXScaleFontColor(TColor v) { assign(m_look.XScaleFontColor, v); }
    TColor YScaleFontColor() const { return m_look.YScaleFontColor; }
    void setYScaleFontColor(TColor v) { assign(m_look.YScaleFontColor, v); }
    TColor LegendFontColor() const { return m_look.LegendFontColor; }
    void setLegendFontColor(TColor v) { assign(m_look.LegendFontColor, v); }
    int SecondStep() const { return Scale().SecondStep; }
    void setSecondStep(int seconds);
    // Read-only: setting them only tells the user so.
    int IntervalSize() const { return Scale().IntervalSize; }
    void setIntervalSize(int);
    int IntervalPointCount() const { return Scale().IntervalPointCount; }
    void setIntervalPointCount(int);
    // Always 0 here, and their setters only show a warning.
    double DetectedYMin() const { return 0; }
    void setDetectedYMin(double);
    double DetectedYMax() const { return 0; }
    void setDetectedYMax(double);
    QString ScaleXFormat() const { return m_look.ScaleXFormat; }
    void setScaleXFormat(const QString &v) { assign(m_look.ScaleXFormat, v); }
    QString ScaleYFormat() const { return m_core->ScaleYFormat; }
    void setScaleYFormat(const QString &v) { assign(m_core->ScaleYFormat, v); }
    bool DemoData() const { return m_demoData; }
    void setDemoData(bool v);
    bool MultiScaleMode() const { return m_look.MultiScaleMode; }
    // Stored without redraw. It chooses PaintMultiGraph over PaintGraphs at the next recalculation
    // or export.
    void setMultiScaleMode(bool v) { m_look.MultiScaleMode = v; }
    bool AutoRecalcScaleK() const { return m_autoRecalcScaleK; }
    void setAutoRecalcScaleK(bool v) { m_autoRecalcScaleK = v; }
    bool AutoYScale() const { return m_core->Rules.AutoYScale; }
    void setAutoYScale(bool v) { assign(m_core->Rules.AutoYScale, v); }
    bool AutoYScaleFormat() const { return m_core->Rules.AutoYScaleFormat; }
    void setAutoYScaleFormat(bool v) { assign(m_core->Rules.AutoYScaleFormat, v); }
    bool AutoXScaleFormat() const { return m_autoXScaleFormat; }
    void setAutoXScaleFormat(bool v) { assign(m_autoXScaleFormat, v); }
    bool PositiveY() const { return m_core->Rules.PositiveY; }
    void setPositiveY(bool v) { assign(m_core->Rules.PositiveY, v); }
    TDateTime WinLeftLimit() const { return m_look.WinLeftLimit; }
    void setWinLeftLimit(TDateTime v) { assign(m_look.WinLeftLimit, v); }
    TDateTime WinRightLimit() const { return m_look.WinRightLimit; }
    void setWinRightLimit(TDateTime v) { assign(m_look.WinRightLimit, v); }
    bool WinLeftLimitOK() const { return m_look.WinLeftLimitOK; }
    void setWinLeftLimitOK(bool v) { assign(m_look.WinLeftLimitOK, v); }
    bool WinRightLimitOK() const { return m_look.WinRightLimitOK; }
    void setWinRightLimitOK(bool v) { assign(m_look.WinRightLimitOK, v); }
    QPen WinLimitsPen() const { return m_look.WinLimitsPen; }
    void setWinLimitsPen(const QPen &pen);
    TColor AlarmColor() const { return m_look.AlarmColor; }
    void setAlarmColor(TColor v) { assign(m_look.AlarmColor, v); }
    int BestNetLineCount() const { return m_core->Rules.BestNetLineCount; }
    void setBestNetLineCount(int v) { assign(m_core->Rules.BestNetLineCount, v); }
    bool ShowRightScale() const { return m_look.ShowRightScale; }
    void setShowRightScale(bool v) { assign(m_look.ShowRightScale, v); }
    double RightYMin() const { return m_look.RightYMin; }
    void setRightYMin(double v) { assign(m_look.RightYMin, v); }
    double RightScaleStep() const { return m_look.RightScaleStep; }
    void setRightScaleStep(double v) { assign(m_look.RightScaleStep, v); }
    double RightYMax() const { return m_rightYMax; }
    void setRightYMax(double v) { assign(m_rightYMax, v); }
    QFont LegendFont() const { return m_look.LegendFont; }
    void setLegendFont(const QFont &font);
    QStringList LegendStrings() const { return m_look.LegendStrings; }
    void setLegendStrings(const QStringList &strings);
    bool ShowLegend() const { return m_look.ShowLegend; }
    void setShowLegend(bool v) { assign(m_look.ShowLegend, v); }
    double MinDeltaY() const { return m_core->Rules.MinDeltaY; }
    // Stored in the core's rules without redraw.
    void setMinDeltaY(double v) { m_core->Rules.MinDeltaY = v; }

signals:
    // The user moved the cursor.
    void OnChange();
    // A press with the right button held goes only here when something listens.
    void OnMouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                     int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Requires T to support == and assignment. Every setter built on it is a no-op for an equal
    // value.
    template <typename T>
    void assign(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        UpdateChanges();
    }
    int penIndex(int index) const;
    void recalculate();
    void resizeBuffer(QSize size);

    // Created in the constructor and never reset, so every forwarder may dereference it.
    std::unique_ptr<LevelGraphCore> m_core; // the point store is large: keep it off the stack
    // Passed to each LevelGraphPainter together with the core.
    LevelGraphLook m_look;
    // Sized to the widget by Paint, or to the requested size by ExportImage; null when either size
    // is empty.
    QImage m_buffer;
    // Starts true so the first visible paint builds the picture.
    bool m_needRecalc = true;
    QString m_addYScaleStr;
    QString m_addXScaleStr;
    int m_currentGraph = 0;
    int m_cursorPosition = 0;
    TMarvenelCursorType m_cursorType = mv_cursor_VLine;
    double m_cursorY = 0;
    // Default inside the 10..3000 range that setArraySize enforces.
    int m_arraySize = 1000;
    // Empty means the pens are neither loaded nor saved.
    QString m_iniName;
    bool m_minYLabel = false;
    bool m_maxYLabel = false;
    bool m_showLabelNet = false;
    TDateTime m_secondNetStepX = 0;
    double m_secondNetStepY = 0;
    QPen m_secondNetPen;
    bool m_showSecondNet = false;
    bool m_demoData = false;
    bool m_autoRecalcScaleK = false;
    bool m_autoXScaleFormat = true;
    double m_rightYMax = 0;
};
