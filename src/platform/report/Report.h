#pragma once
// The banded report: page setup, bands and their elements, one group level, the data set
// it runs over. Page setup is in millimetres; band heights and element geometry are in
// the report's units (millimetres, screen pixels at 96 per inch, or inches). Pagination lives in
// ReportLayout, painting in ReportPainter.
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dbaccess {
class Query;
}

namespace report {

// The reports' typeface (Arial, resolved by fontconfig to a metric-compatible font).
QFont arialFont(double points, bool bold = false, bool italic = false);

enum class Units { Millimetres, Pixels, Inches };
enum class Orientation { Portrait, Landscape };
enum class BandKind { PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
enum class ElementKind { Label, DataText, Memo, Line, Image, SystemVariable, Sum };
enum class SystemVariable { PageNumber, PageCount, PageNofM, PrintDate, PrintTime, PrintDateTime };

// Millimetres per unit.
double unitInMm(Units units);

struct PageSetup {
    QSizeF paperMm{210.0, 297.0}; // portrait width × height
    Orientation orientation = Orientation::Portrait;
    QMarginsF marginsMm{10.0, 10.0, 10.0, 10.0};

    // Paper as placed: width and height swapped in landscape.
    QSizeF sizeMm() const;
    double printableWidthMm() const { return sizeMm().width() - marginsMm.left() - marginsMm.right(); }
};

class Element {
public:
    ElementKind kind = ElementKind::Label;
    QString name;
    QRectF geometry;       // report units, relative to the band's top left
    QString text;          // label caption; memo text when no field is bound
    QString field;         // data text, memo, sum
    QString displayFormat; // numbers: "#,0.000;(#,0.000)"; dates: a QDateTime pattern
    SystemVariable variable = SystemVariable::PageNumber;
    std::optional<QFont> font; // the report's font when unset
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor color = Qt::black;
    QColor background;         // invalid: transparent
    double lineWidthPt = 0.75; // lines
    double lineHeight = 0;     // memo line step in report units; 0: the font's line spacing
    QImage picture;            // drawn stretched to the frame
    bool enabled = true;
    bool autoSize = false; // width follows the text
    bool alignToBandRight = false;
    bool fullWidth = false; // lines across the band
    int tag = 0;

    static Element label(const QString& name, const QString& text, const QRectF& geometry);
    static Element dataText(const QString& name, const QString& field, const QRectF& geometry);
    static Element memo(const QString& name, const QString& field, const QRectF& geometry);
    static Element line(const QString& name, const QRectF& geometry);
    static Element image(const QString& name, const QImage& picture, const QRectF& geometry);
    static Element systemVariable(const QString& name, SystemVariable variable, const QRectF& geometry);
    static Element sum(const QString& name, const QString& field, const QRectF& geometry);
};

class Report;

class Band {
public:
    Band(Report& report, BandKind kind) : report_(&report), kind_(kind) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }
    Report& report() const { return *report_; }
    // The report's printable width, in report units (wider once the page turns landscape).
    double width() const;

    QString name;
    double height = 0; // report units; 0 prints nothing
    bool visible = true;
    QColor background; // invalid: transparent
    // Runs before each printing of the band, with the data set on the record in hand; it
    // may change the band's height (0: the band prints nothing this time).
    std::function<void(Band&)> beforePrint;

    // Adds the element where its geometry says.
    Element& add(Element element);
    // Adds the element 10 pixels after the rightmost right edge in the band (at the left
    // edge of an empty band), keeping its top, width and height.
    Element& addElement(Element element);
    // Removes and frees the element; false when it is not in the band.
    bool remove(const Element* element);
    Element* find(const QString& elementName) const;
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }

private:
    Report* report_;
    BandKind kind_;
    std::vector<std::unique_ptr<Element>> elements_;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString title;
    Units units = Units::Millimetres;
    PageSetup page;
    QFont font;                  // default font of the elements: Arial 10
    bool printWhenEmpty = false; // without data: the bands around the detail, or one blank page
    bool pageHeaderOnFirstPage = true;
    bool pageFooterOnLastPage = true;
    // Runs once before layout.
    std::function<void(Report&)> beforePrint;

    // The data pipeline: the report reads the open query's rows, first to last, and
    // leaves it on the record it was on. Not owned. No data set counts as empty.
    dbaccess::Query* dataSet = nullptr;
    // The records to print, by record number, in the order to print them (the order a
    // sorted grid shows): each of the data set's records once. Empty: first to last.
    std::vector<int> rowOrder;
    // One group level: breaks when this field's value changes (empty: no group).
    QString groupField;
    // Keeps a group on one page where it fits: a group that would split is moved to the
    // next page once; a new group never starts a page of its own.
    bool groupKeepTogether = true;

    // Regional settings for numbers and dates; the process's when unset.
    std::optional<QLocale> locale;
    QLocale effectiveLocale() const;
    // The date and time printed by the print-date variables; the application clock when unset.
    std::optional<QDateTime> printDateTime;

    void setOrientation(Orientation orientation) { page.orientation = orientation; }
    Orientation orientation() const { return page.orientation; }

    // Converts report units to millimetres and back.
    double toMm(double value) const { return value * unitInMm(units); }
    double fromMm(double mm) const { return mm / unitInMm(units); }
    double printableWidth() const { return fromMm(page.printableWidthMm()); }

    // The band of that kind, created (empty, height 0) on first use.
    Band& band(BandKind kind);
    Band* findBand(BandKind kind) const;

private:
    std::unique_ptr<Band> bands_[7];
};

} // namespace report
