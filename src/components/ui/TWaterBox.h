#pragma once

#include "components/NamedColors.h"

#include <QImage>
#include <QPen>
#include <QWidget>
#include <functional>

// A tank indicator: the tank with its water level, a funnel and an outlet pipe, drawn in model
// units (MainW across, BoxH down) scaled to the control. Colours and the outline pen can be kept
// in an ini file. Every setter stores the value and repaints at once.
class TWaterBox : public QWidget
{
    Q_OBJECT
public:
    explicit TWaterBox(QWidget *parent = nullptr);

    TColor BorderColor() const { return m_borderColor; }
    void setBorderColor(TColor v) { m_borderColor = v; repaint(); }
    TColor WaterColor() const { return m_waterColor; }
    void setWaterColor(TColor v) { m_waterColor = v; repaint(); }
    TColor BackColor() const { return m_backColor; }
    void setBackColor(TColor v) { m_backColor = v; repaint(); }
    double MainW() const { return m_mainW; }
    void setMainW(double v) { m_mainW = v; repaint(); }
    double MainH() const { return m_mainH; }
    void setMainH(double v) { m_mainH = v; repaint(); }
    double BoxH() const { return m_boxH; }
    void setBoxH(double v) { m_boxH = v; repaint(); }
    double BottomH() const { return m_bottomH; }
    void setBottomH(double v) { m_bottomH = v; repaint(); }
    double BottomW() const { return m_bottomW; }
    void setBottomW(double v) { m_bottomW = v; repaint(); }
    double WaterLevel() const { return m_waterLevel; }
    void setWaterLevel(double v) { m_waterLevel = v; repaint(); }
    int StepsCount() const { return m_stepsCount; }
    void setStepsCount(int v) { m_stepsCount = v; repaint(); }
    QPen Pen() const { return m_pen; }
    void setPen(const QPen &pen) { m_pen = pen; repaint(); }
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool v);
    QString ConfigName() const { return m_configName; }
    void setConfigName(const QString &v) { m_configName = v; repaint(); }

    // Writes the pen and the three colours to ConfigName in the section named after the control;
    // false when the file could not be written.
    bool SaveConfig();
    // Reads them from the section (empty: the control's name), each defaulting to the current value.
    bool LoadConfig(const QString &section = QString());

    // Draws the indicator at the control's size onto a painter. Throws, drawing nothing, when
    // the model units give no finite scale (BoxH or MainW 0).
    void PaintTo(QPainter &canvas);

    // Called when painting fails; beeps by default.
    std::function<void()> OnPaintFault;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TColor m_borderColor = clYellow;
    TColor m_waterColor = clAqua;
    TColor m_backColor = clBlack;
    double m_mainW = 3;
    double m_mainH = 5;
    double m_boxH = 6;
    double m_bottomH = 0.5;
    double m_bottomW = 1;
    double m_waterLevel = 3;
    int m_stepsCount = 0;
    QPen m_pen;
    bool m_transparent = false;
    QString m_configName = QStringLiteral(".\\Colors.INI");
    QImage m_picture;
};
