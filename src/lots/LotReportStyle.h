#pragma once
// The look shared by the lot printouts: geometry drawn in millimetres on reports whose units
// are inches, the text heights of their fonts, the weight format and the full-width rules.
#include "platform/report/Report.h"

#include <QFont>
#include <QRectF>
#include <QString>

namespace lots::reportstyle {

constexpr double inch = 25.4;

// A frame given in millimetres, in inches.
inline QRectF mm(double left, double top, double width, double height) {
    return {left / inch, top / inch, width / inch, height / inch};
}

// Text heights of the fonts used, in millimetres.
constexpr double text14 = 5.821;
constexpr double text8 = 3.440;
constexpr double text7 = 3.175;

// The printable width of A4 portrait within 12.7 mm margins, in millimetres.
constexpr double pageWidth = 184.6;

inline QString weightFormat() {
    return QStringLiteral("#,0.000;(#,0.000)");
}

inline report::Element styled(report::Element element, const QFont& font,
                              Qt::Alignment alignment = Qt::AlignLeft) {
    element.font = font;
    element.alignment = alignment;
    return element;
}

inline report::Element fullWidthLine(const QString& name, double topMm) {
    report::Element line = report::Element::line(name, mm(0, topMm, pageWidth, 0));
    line.fullWidth = true;
    return line;
}

inline report::Element weight(report::Element element) {
    element.displayFormat = weightFormat();
    return element;
}

// The fonts of the lot printouts.
struct Fonts {
    QFont title = report::arialFont(14, true);
    QFont header = report::arialFont(8, false, true);
    QFont caption = report::arialFont(7, true);
    QFont detail = report::arialFont(7);
    QFont group = report::arialFont(8, true);
    QFont footer = report::arialFont(8);
};

inline QFont verdanaFont(double points) {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(points);
    return font;
}

// A4 portrait, 12.7 mm margins, inches, Arial 8.
inline void setUpPage(report::Report& r) {
    r.units = report::Units::Inches;
    r.page.paperMm = QSizeF(210.0, 297.0);
    r.page.orientation = report::Orientation::Portrait;
    r.page.marginsMm = QMarginsF(12.7, 12.7, 12.7, 12.7);
    r.font = report::arialFont(8);
}

} // namespace lots::reportstyle
