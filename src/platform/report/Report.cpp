/*
 * Converts between report units and millimetres, builds elements of the various kinds, and keeps
 * them in bands that the report creates on demand. An element made by a factory is moved into a
 * band, which owns it from then on and hands back a reference. Bands point back to their report
 * for its units and printable width, so a report has to outlive the use of its bands.
 */
#include "Report.h"

#include "platform/db/FormatSettings.h"

#include <algorithm>

namespace report {

double unitInMm(Units units) {
    switch (units) {
    case Units::Pixels:
        return 25.4 / 96.0;
    case Units::Inches:
        return 25.4;
    case Units::Millimetres:
        break;
    }
    // Millimetres are the base unit, so the factor is 1; a pixel is about 0.2646 mm.
    return 1.0;
}

// The margins are not turned with the paper: 210 × 297 with 10 mm margins has a printable width of
// 190 mm upright and 277 mm in landscape.
QSizeF PageSetup::sizeMm() const {
    return orientation == Orientation::Landscape ? paperMm.transposed() : paperMm;
}

namespace {
Element make(ElementKind kind, const QString& name, const QRectF& geometry) {
    Element e;
    e.kind = kind;
    e.name = name;
    e.geometry = geometry;
    return e;
}
} // namespace

Element Element::label(const QString& name, const QString& text, const QRectF& geometry) {
    Element e = make(ElementKind::Label, name, geometry);
    e.text = text;
    return e;
}

Element Element::dataText(const QString& name, const QString& field, const QRectF& geometry) {
    Element e = make(ElementKind::DataText, name, geometry);
    e.field = field;
    return e;
}

Element Element::memo(const QString& name, const QString& field, const QRectF& geometry) {
    Element e = make(ElementKind::Memo, name, geometry);
    e.field = field;
    return e;
}

Element Element::line(const QString& name, const QRectF& geometry) {
    return make(ElementKind::Line, name, geometry);
}

Element Element::image(const QString& name, const QImage& picture, const QRectF& geometry) {
    Element e = make(ElementKind::Image, name, geometry);
    e.picture = picture;
    return e;
}

Element Element::systemVariable(const QString& name, SystemVariable variable, const QRectF& geometry) {
    Element e = make(ElementKind::SystemVariable, name, geometry);
    e.variable = variable;
    return e;
}

Element Element::sum(const QString& name, const QString& field, const QRectF& geometry) {
    Element e = make(ElementKind::Sum, name, geometry);
    e.field = field;
    return e;
}

double Band::width() const {
    return report_->printableWidth();
}

Element& Band::add(Element element) {
    // Held by pointer, so references handed out earlier stay valid when the vector grows.
    elements_.push_back(std::make_unique<Element>(std::move(element)));
    return *elements_.back();
}

Element& Band::addElement(Element element) {
    double left = 0;
    if (!elements_.empty()) {
        double right = 0;
        for (const auto& e : elements_)
            right = std::max(right, e->geometry.right());
        // The gap is converted to report units: in a millimetre report, a rightmost edge at 50
        // puts the next element at about 52.65.
        left = right + report_->fromMm(10.0 * unitInMm(Units::Pixels));
    }
    element.geometry.moveLeft(left);
    return add(std::move(element));
}

bool Band::remove(const Element* element) {
    const auto it = std::find_if(elements_.begin(), elements_.end(),
                                 [element](const auto& e) { return e.get() == element; });
    if (it == elements_.end()) return false;
    elements_.erase(it);
    return true;
}

// With duplicate names, the one added first is found.
Element* Band::find(const QString& elementName) const {
    for (const auto& e : elements_)
        if (e->name.compare(elementName, Qt::CaseInsensitive) == 0) return e.get();
    return nullptr;
}

QFont arialFont(double points, bool bold, bool italic) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

Report::Report() : font(arialFont(10)) {}

Report::~Report() = default;

QLocale Report::effectiveLocale() const {
    return locale ? *locale : dbaccess::formatSettings().locale;
}

Band& Report::band(BandKind kind) {
    // The kind is the index into bands_, so a new BandKind needs a larger array there.
    auto& slot = bands_[int(kind)];
    if (!slot) slot = std::make_unique<Band>(*this, kind);
    return *slot;
}

Band* Report::findBand(BandKind kind) const {
    return bands_[int(kind)].get();
}

} // namespace report
