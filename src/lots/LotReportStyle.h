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

// Where the page footer shows the user.
inline QRectF footerUserFrame() {
    return mm(79.640, 0.529, 40.0, text8);
}

// The page footer: a rule, the supplier's caption, "Usuário:" and the user (the element
// given, in footerUserFrame()), the issue date and the page number.
inline void addPageFooter(report::Report& r, const Fonts& fonts, const QString& supplier, report::Element user,
                          const QString& lineName) {
    using report::Element;
    report::Band& footer = r.band(report::BandKind::PageFooter);
    footer.name = QStringLiteral("ppFooterBand1");
    footer.height = 4.233 / inch;
    footer.add(fullWidthLine(lineName, 0));
    footer.add(styled(Element::label(QStringLiteral("ppLabel18"), supplier, mm(0, 0.529, 33.073, text8)),
                      verdanaFont(8)));
    footer.add(styled(Element::label(QStringLiteral("ppLabel19"), QStringLiteral("Usuário:"),
                                     mm(65.881, 0.529, 13.494, text8)),
                      fonts.footer, Qt::AlignRight));
    user = styled(std::move(user), fonts.footer);
    user.autoSize = true;
    footer.add(std::move(user));
    footer.add(styled(Element::label(QStringLiteral("ppLabel20"), QStringLiteral("Emissão:"),
                                     mm(128.852, 0.529, 14.023, text8)),
                      fonts.footer, Qt::AlignRight));
    footer.add(styled(Element::systemVariable(QStringLiteral("ppSystemVariable1"),
                                              report::SystemVariable::PrintDate, mm(143.404, 0.529, 17.198, text8)),
                      fonts.footer));
    footer.add(styled(Element::label(QStringLiteral("ppLabel21"), QStringLiteral("Pag.:"),
                                     mm(166.688, 0.529, 12.700, text8)),
                      fonts.footer));
    // Right-aligned on its right edge (183.886 mm), wide enough for page numbers of any length.
    footer.add(styled(Element::systemVariable(QStringLiteral("ppSystemVariable2"),
                                              report::SystemVariable::PageNumber, mm(173.886, 0.529, 10.0, text8)),
                      fonts.footer, Qt::AlignRight));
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
