/*
 * Lays a report out into pages of positioned draw items, measuring in millimetres. The data set is
 * walked record by record; a band is built into a display list relative to its own top, tested
 * against the space left, and then placed at the running height or carried to a new page. Pages
 * either stay in the returned document or go one at a time to a sink. In the first case page
 * counts are filled in at the end; in the second they must be known beforehand, which can take an
 * extra counting pass.
 */
#include "ReportLayout.h"

#include <array>

#include "platform/db/Field.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/ui/DisplayFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressDialog.h"

#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace report {

namespace {

// Absorbs rounding from unit conversion and repeated addition; without it a band that exactly
// fills the page could be pushed to the next one.
constexpr double kEpsilonMm = 0.001;
// Text is measured at the PDF writer's resolution, so widths hold on paper.
constexpr int kMeasureDpi = 1200;
constexpr double kPxToMm = 25.4 / kMeasureDpi;

// Nothing is painted on this image: it lends its resolution to the font metrics, 1200 / 0.0254 or
// about 47244 dots per metre.
QImage measuringDevice() {
    QImage image(1, 1, QImage::Format_ARGB32);
    const int dotsPerMetre = qRound(kMeasureDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

// Vertical alignment is dropped, so text starts at the top of its rectangle; a missing horizontal
// alignment becomes left.
int qtAlignment(Qt::Alignment a) {
    int flags = int(a & Qt::AlignHorizontal_Mask);
    if (flags == 0) flags = Qt::AlignLeft;
    return flags | Qt::AlignTop;
}

// An instance serves one run: totals, caches and the page count build up in its members and are
// not reset. Caches are keyed by element address, so elements must stay alive until the run ends.
class Layouter {
public:
    // Without a sink the pages are kept in the document; with one, each finished page is
    // handed over and dropped, and page-count variables print knownPageCount.
    Layouter(Report& report, const PageSink* sink, int knownPageCount)
        : r_(report), q_(report.dataSet), sink_(sink), knownPageCount_(knownPageCount),
          progress_(platform::progressText("LayingOut")) {}

    Document run() {
        // Comes before prepare(), so fonts, bands and the data set's fields are read as this event
        // leaves them.
        if (r_.beforePrint) r_.beforePrint(r_);
        prepare();
        doc_.title = r_.title;
        const bool hasRows = q_ && q_->isActive() && !q_->isEmpty();
        // Without rows exactly one page is made, and no record is read or moved to.
        if (!hasRows) {
            startPage(!r_.printWhenEmpty);
            if (r_.printWhenEmpty) fitPlain(BandKind::Summary);
            finishPage(true, !r_.printWhenEmpty);
            return finish();
        }
        const int savedRecNo = q_->recNo();
        // A cancelled or failed layout leaves the data set where it was, too.
        struct Restore {
            dbaccess::Query* q;
            int recNo;
            ~Restore() {
                if (recNo <= 0) return;
                try {
                    q->moveTo(recNo);
                } catch (...) {
                    // The layout's own error is the one that is reported.
                }
            }
        } restore{q_, savedRecNo};
        order_ = r_.rowOrder;
        // Compares the lengths alone; listing each record once is up to whoever fills rowOrder.
        if (!order_.empty() && int(order_.size()) != q_->recordCount())
            throw std::logic_error("The report's row order does not list its data set's records");
        // The first record must be current before the page starts, because the header bands may
        // show its fields.
        walkFirst();
        startPage(false);
        runRows();
        fitPlain(BandKind::Summary);
        finishPage(true, false);
        // Disarms the guard, so that a failure in the move below reaches the caller instead of
        // being swallowed by the destructor.
        restore.recNo = 0;
        if (savedRecNo > 0) q_->moveTo(savedRecNo);
        return finish();
    }

    // Pages already handed over plus those still held: with 3 given to the sink and 1 in hand this
    // is 4, as it would be without a sink.
    int pageCount() const { return pageBase_ + int(doc_.pages.size()); }

private:
    // What is needed to take a group back: the page, item count, height and report totals before
    // its header, and its first record. Group sums are not kept, since beginGroup() clears them.
    struct GroupMark {
        std::size_t page = 0;
        std::size_t items = 0;
        double y = 0;
        std::map<QString, double> totals;
        int recNo = 0;
        bool moved = false;
    };

    Page& page() { return doc_.pages.back(); }
    // The index of the page being laid out among all pages of the report.
    std::size_t pageIndex() const { return std::size_t(pageCount() - 1); }

    // With a sink the last page leaves here and the returned document has no pages.
    Document finish() {
        if (sink_ == nullptr)
            resolvePageCount();
        else
            handOver();
        return std::move(doc_);
    }
    // Gives the page in hand to the sink, once nothing can move back onto it.
    void handOver() {
        if (doc_.pages.empty()) return;
        (*sink_)(std::move(doc_.pages.back()));
        doc_.pages.pop_back();
        // Offsets the page just removed, so pageCount() stays the same across a hand-over and
        // numbering continues.
        ++pageBase_;
    }
    // Lookups per element are resolved on first use: a before-print event may add elements.
    const dbaccess::Field* field(const Element& e) {
        // An element without a field, or a report without an open data set, has no value to show;
        // callers treat null as that case.
        if (e.field.isEmpty() || !q_ || !q_->isActive()) return nullptr;
        const auto it = fields_.find(&e);
        if (it != fields_.end()) return it->second;
        return fields_[&e] = &q_->fieldByName(e.field);
    }
    int fontOf(const Element& e) {
        const auto it = fontOf_.find(&e);
        if (it != fontOf_.end()) return it->second;
        // The font is settled at the first lookup; a later change to the element's font does not
        // reach this run.
        return fontOf_[&e] = fontIndex(e.font ? *e.font : r_.font);
    }

    // Fonts, bound fields and summed fields, resolved once.
    void prepare() {
        locale_ = r_.effectiveLocale();
        plainLocale_ = locale_;
        // Used for page numbers and for values without a display format, so 12345 prints without a
        // thousands separator.
        plainLocale_.setNumberOptions(QLocale::OmitGroupSeparator);
        // Read once, so all pages carry the same print time even when the layout takes a while.
        printTime_ =
            r_.printDateTime ? *r_.printDateTime : platform::Application::instance().now().toQDateTime();
        measuringDevice_ = measuringDevice();
        grouped_ = !r_.groupField.isEmpty() && q_ != nullptr;
        const bool active = q_ && q_->isActive();
        for (int k = 0; k < 7; ++k) {
            const Band* band = r_.findBand(BandKind(k));
            if (!band) continue;
            for (const auto& e : band->elements()) {
                fontOf(*e);
                const dbaccess::Field* f = field(*e);
                // Two sum elements on the same field share one entry; otherwise accumulate() would
                // add each record's value twice. The list is complete after this loop, so fields
                // of elements added later do not join it.
                if (f && e->kind == ElementKind::Sum && !sumFields_.contains(f->name())) {
                    sumFields_.append(f->name());
                    summed_.push_back(f);
                }
            }
        }
        if (grouped_ && active) groupKeyField_ = &q_->fieldByName(r_.groupField);
    }

    // The font table, metrics_ and charWidths_ grow together and share this index. Entries are
    // never removed, so an index stored in a draw item stays good for all pages sharing the table.
    int fontIndex(const QFont& font) {
        auto& fonts = *fontTable_;
        for (std::size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i] == font) return int(i);
        fonts.push_back(font);
        metrics_.emplace_back(font, &measuringDevice_);
        charWidths_.emplace_back();
        charWidths_.back().fill(-1);
        return int(fonts.size() - 1);
    }

    double advance(int font, const QString& text) const {
        return metrics_[font].horizontalAdvance(text) * kPxToMm;
    }
    double lineHeight(int font) const { return metrics_[font].lineSpacing() * kPxToMm; }

    // A cheap test that a short Latin text fits, without shaping it: the count of its
    // characters times the widest of them bounds its width (with a margin for kerning).
    bool surelyFits(int font, const QString& text, double widthMm) {
        // False means not known rather than too wide; the caller then measures properly. Ten
        // characters whose widest is 2 mm are bounded by 10 × 2 × 1.05 = 21 mm, so they pass in a
        // 22 mm frame and get measured in a 20 mm one.
        if (text.size() > 64) return false;
        auto& widths = charWidths_[std::size_t(font)];
        double widest = 0;
        for (const QChar c : text) {
            if (c.unicode() >= widths.size()) return false;
            double& w = widths[c.unicode()];
            // Kept in measuring pixels; the conversion to millimetres happens once, in the final
            // comparison.
            if (w < 0) w = metrics_[std::size_t(font)].horizontalAdvance(c);
            widest = std::max(widest, w);
        }
        return double(text.size()) * widest * 1.05 * kPxToMm <= widthMm;
    }

    // One line cut to the width (cached).
    QString fitLine(int font, const QString& text, double widthMm) {
        if (text.isEmpty() || surelyFits(font, text, widthMm)) return text;
        // Width enters the key in hundredths of a millimetre, so 50.001 and 50.004 share an entry.
        const QString key = QString::number(font) + QLatin1Char('|') +
                            QString::number(qRound(widthMm * 100)) + QLatin1String("|1|") + text;
        if (const auto it = lineCache_.constFind(key); it != lineCache_.constEnd()) return it.value();
        QString out = text;
        if (advance(font, text) > widthMm + kEpsilonMm) {
            // Searches for the longest prefix that fits. Rounding the middle up makes sure lo
            // advances when two candidates are left. With 10 characters of which 6 fit, it tries 5
            // (fits), 8 (no), 6 (fits), 7 (no) and stops at 6; when not even one fits, the result
            // is empty.
            int lo = 0, hi = int(text.size());
            while (lo < hi) {
                const int mid = (lo + hi + 1) / 2;
                if (advance(font, text.left(mid)) <= widthMm + kEpsilonMm)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            out = text.left(lo);
        }
        lineCache_.insert(key, out);
        return out;
    }

    // Lines broken at words within the width; empty lines are kept (cached).
    const QStringList& breakLines(int font, const QString& text, double widthMm) {
        const QString key = QString::number(font) + QLatin1Char('|') +
                            QString::number(qRound(widthMm * 100)) + QLatin1String("|n|") + text;
        if (const auto it = memoCache_.constFind(key); it != memoCache_.constEnd()) return it.value();
        QStringList lines;
        QString normal = text;
        // Both other line endings become a single newline first, with the pair replaced before the
        // lone return so that it does not count as two breaks.
        normal.replace(QLatin1String("\r\n"), QLatin1String("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& paragraph : normal.split(QLatin1Char('\n'))) {
            if (paragraph.trimmed().isEmpty()) {
                lines << QString();
                continue;
            }
            QString current;
            // Skipping empty parts collapses runs of spaces and drops leading ones.
            for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                if (advance(font, candidate) <= widthMm + kEpsilonMm) {
                    current = candidate;
                    continue;
                }
                if (!current.isEmpty()) lines << current;
                // A word wider than the whole line is broken between characters.
                QString rest = word;
                while (advance(font, rest) > widthMm + kEpsilonMm && rest.size() > 1) {
                    const QString head = fitLine(font, rest, widthMm);
                    // Takes at least one character even when none fits; otherwise the rest would
                    // never get shorter and the loop would not end.
                    const auto n = std::max<qsizetype>(1, head.size());
                    lines << rest.left(n);
                    rest = rest.mid(n);
                }
                // The tail of a broken word opens the next line, and following words may still
                // join it.
                current = rest;
            }
            lines << current;
        }
        return memoCache_.insert(key, lines).value();
    }

    // Null gives empty text rather than 0. Numbers without a display format keep their shortest
    // exact digits, so 2.50 prints as 2.5 with the locale's decimal sign.
    QString valueText(const dbaccess::Variant& v, const Element& e) {
        using T = dbaccess::Variant::Type;
        switch (v.type()) {
        case T::Null:
            return {};
        case T::Int:
            if (!e.displayFormat.isEmpty()) return formatted(e, double(v.toInt()));
            return plainLocale_.toString(qlonglong(v.toInt()));
        case T::Real:
            if (!e.displayFormat.isEmpty()) return formatted(e, v.toReal());
            return plainLocale_.toString(v.toReal(), 'f', QLocale::FloatingPointShortest);
        case T::DateTime:
            if (!e.displayFormat.isEmpty())
                return locale_.toString(v.toDateTime().toQDateTime(), e.displayFormat);
            return v.toText();
        default:
            return v.toText();
        }
    }

    QString formatted(const Element& e, double value) {
        auto it = numberFormats_.find(&e);
        // The format is parsed once per element and reused for its later records, so a change to
        // displayFormat after the first number has no effect in this run.
        if (it == numberFormats_.end())
            it = numberFormats_.emplace(&e, platform::DisplayFormat(e.displayFormat)).first;
        return it->second.format(value, locale_);
    }

    QString variableText(SystemVariable variable, const Element& e, int pageCount) const {
        // Reads the page being laid out, so a page must have been started before any band is
        // built.
        const QString pageNo = plainLocale_.toString(page().number);
        const auto& settings = dbaccess::formatSettings();
        switch (variable) {
        case SystemVariable::PageNumber:
            return pageNo;
        case SystemVariable::PageCount:
            return plainLocale_.toString(pageCount);
        case SystemVariable::PageNofM:
            return pageNo + QLatin1String(" / ") + plainLocale_.toString(pageCount);
        case SystemVariable::PrintDate:
            return printTime_.toString(e.displayFormat.isEmpty() ? settings.shortDateFormat
                                                                 : e.displayFormat);
        case SystemVariable::PrintTime:
            return printTime_.toString(e.displayFormat.isEmpty() ? settings.longTimeFormat : e.displayFormat);
        case SystemVariable::PrintDateTime:
            return printTime_.toString(e.displayFormat.isEmpty()
                                           ? settings.shortDateFormat + QLatin1Char(' ') +
                                                 settings.longTimeFormat
                                           : e.displayFormat);
        }
        return {};
    }
    // Needed by variableText for the page number; const access to the last page.
    const Page& page() const { return doc_.pages.back(); }

    // A band's draw items with y counted from the band's top; place() turns them into page
    // positions.
    struct Built {
        std::vector<DrawItem> items;
        double height = 0;
    };

    // Runs the band's before-print event; false when the band prints nothing this time.
    bool ready(Band& band) {
        // A hidden band's event does not run. For a visible one the height is tested after the
        // event, which may have set it.
        if (!band.visible) return false;
        if (band.beforePrint) band.beforePrint(band);
        return band.height > 0;
    }

    // The font of the table at a fraction of its size (added to the table once).
    int scaledFont(int font, double scale) {
        // A copy, because the size is changed here and fontIndex() may reallocate the table.
        QFont f = (*fontTable_)[std::size_t(font)];
        // A font sized in pixels has no point size to scale, so it takes its own branch, with a
        // floor of 1 pixel.
        if (f.pixelSize() > 0)
            f.setPixelSize(std::max(1, int(std::lround(f.pixelSize() * scale))));
        else
            f.setPointSizeF(f.pointSizeF() * scale);
        return fontIndex(f);
    }

    // A text never prints shorter than it is without showing it: one that does not fit its
    // frame is drawn smaller, down to a readable floor; then on two lines where the frame is
    // high enough; only then cut, with an ellipsis that says so.
    void textItem(Built& out, const Element& e, const QRectF& rect, const QString& text, int font) {
        DrawItem item;
        item.kind = DrawItem::Kind::Text;
        item.rect = rect;
        item.text = text;
        item.font = font;
        item.flags = qtAlignment(e.alignment);
        item.color = e.color;
        const double width = rect.width();
        // Tests run from cheap to costly: the character bound settles most short texts before any
        // shaping is needed.
        if (text.isEmpty() || surelyFits(font, text, width) || advance(font, text) <= width + kEpsilonMm) {
            out.items.push_back(std::move(item));
            return;
        }
        constexpr double floorScale = 0.7;
        // Tries 0.95, 0.90 and so on down to 0.70. The small allowance keeps rounding in the
        // repeated subtraction from skipping the last step.
        for (double scale = 0.95; scale >= floorScale - 1e-9; scale -= 0.05) {
            const int smaller = scaledFont(font, scale);
            if (advance(smaller, text) <= width + kEpsilonMm) {
                item.font = smaller;
                out.items.push_back(std::move(item));
                return;
            }
        }
        item.font = scaledFont(font, floorScale);
        const double line = lineHeight(item.font);
        const QStringList& lines = breakLines(item.font, text, width);
        if (lines.size() >= 2 && 2 * line <= rect.height() + kEpsilonMm) {
            // Centres the pair of lines in the frame: with 4 mm lines in a 10 mm frame they start
            // 1 mm and 5 mm below its top.
            const double top = rect.top() + (rect.height() - 2 * line) / 2;
            DrawItem second = item;
            item.rect = QRectF(rect.left(), top, width, line);
            item.text = lines[0];
            second.rect = QRectF(rect.left(), top + line, width, line);
            // Everything after the first line goes into the second, even if it had broken into
            // more, and is cut below when too long.
            second.text = lines.mid(1).join(QLatin1Char(' '));
            if (advance(second.font, second.text) > width + kEpsilonMm)
                second.text = cutVisibly(second.font, second.text, width);
            out.items.push_back(std::move(item));
            out.items.push_back(std::move(second));
            return;
        }
        item.text = cutVisibly(item.font, text, width);
        out.items.push_back(std::move(item));
    }

    // As much of the text as fits with an ellipsis after it.
    QString cutVisibly(int font, const QString& text, double widthMm) {
        const QString mark(QChar(0x2026));
        // The ellipsis gets its room first. In a frame narrower than the ellipsis the remaining
        // width is held at 0.
        const QString head = fitLine(font, text, std::max(0.0, widthMm - advance(font, mark)));
        return head + mark;
    }

    // The band's display list relative to its top (x from the paper's left edge), grown to
    // fit its memos.
    Built build(const Band& band) {
        Built out;
        out.height = r_.toMm(band.height);
        const double left = r_.page.marginsMm.left();
        const double bandWidth = r_.page.printableWidthMm();
        if (band.background.isValid()) {
            DrawItem fill;
            fill.kind = DrawItem::Kind::Fill;
            fill.color = band.background;
            // Added first so that it is painted beneath the elements; its rectangle is set at the
            // end, when memos have settled the height.
            out.items.push_back(fill);
        }
        for (const auto& ptr : band.elements()) {
            const Element& e = *ptr;
            if (!e.enabled) continue;
            QRectF rect(left + r_.toMm(e.geometry.x()), r_.toMm(e.geometry.y()), r_.toMm(e.geometry.width()),
                        r_.toMm(e.geometry.height()));
            if (e.fullWidth) rect = QRectF(left, rect.y(), bandWidth, rect.height());
            const int font = fontOf(e);
            QString text;
            switch (e.kind) {
            case ElementKind::Label:
                text = e.text;
                break;
            case ElementKind::DataText:
                if (const auto* f = field(e)) text = valueText(f->value(), e);
                break;
            case ElementKind::Sum: {
                // A group footer shows its group's sums; other bands show the report total so far.
                // Since accumulate() runs after a detail is placed, a sum inside a detail band
                // does not include the record being printed.
                const auto& sums = band.kind() == BandKind::GroupFooter ? groupSums_ : totalSums_;
                const auto* f = field(e);
                const auto it = f ? sums.find(f->name()) : sums.end();
                // No entry exists until a non-null value has been added, and that prints as 0.
                const double total = it == sums.end() ? 0.0 : it->second;
                text = e.displayFormat.isEmpty()
                           ? plainLocale_.toString(total, 'f', QLocale::FloatingPointShortest)
                           : formatted(e, total);
                break;
            }
            case ElementKind::SystemVariable:
                text = variableText(e.variable, e, knownPageCount_);
                break;
            default:
                break;
            }
            // Has to come before the right alignment, which uses the final width: with a 10 mm
            // left margin, a 190 mm band and a 30 mm text, the left edge becomes 10 + 190 - 30 =
            // 170 mm.
            if (e.autoSize && e.kind != ElementKind::Memo) rect.setWidth(advance(font, text));
            if (e.alignToBandRight) rect.moveLeft(left + bandWidth - rect.width());
            if (e.background.isValid()) {
                DrawItem fill;
                fill.kind = DrawItem::Kind::Fill;
                fill.rect = rect;
                fill.color = e.background;
                out.items.push_back(fill);
            }
            switch (e.kind) {
            case ElementKind::Label:
            case ElementKind::DataText:
            case ElementKind::Sum:
                textItem(out, e, rect, text, font);
                break;
            case ElementKind::SystemVariable:
                textItem(out, e, rect, text, font);
                // Kept pages learn the count after layout, so the item is marked for
                // resolvePageCount(). With a sink the page is gone by then and the text already
                // carries the known count.
                if (sink_ == nullptr &&
                    (e.variable == SystemVariable::PageCount || e.variable == SystemVariable::PageNofM))
                    out.items.back().pendingVariable = int(e.variable);
                break;
            case ElementKind::Memo: {
                const dbaccess::Field* f = field(e);
                // A bound field takes precedence, even when its value is null and prints nothing.
                const QString content = f ? valueText(f->value(), e) : e.text;
                const QStringList& lines = breakLines(font, content, rect.width());
                const double step = e.lineHeight > 0 ? r_.toMm(e.lineHeight) : lineHeight(font);
                double lineTop = rect.top();
                for (const QString& line : lines) {
                    // An empty line adds no item but still takes its step of height.
                    if (!line.isEmpty())
                        textItem(out, e, QRectF(rect.left(), lineTop, rect.width(), step), line, font);
                    lineTop += step;
                }
                // The band grows to the memo's last line and never shrinks: a 5 mm band with a
                // memo at 1 mm and three 4 mm lines becomes 13 mm high. Other elements keep their
                // positions.
                out.height = std::max(out.height, rect.top() + double(lines.size()) * step);
                break;
            }
            case ElementKind::Line: {
                DrawItem line;
                line.kind = DrawItem::Kind::Line;
                line.color = e.color;
                // Points to millimetres: the default 0.75 pt gives about 0.26 mm.
                line.penWidthMm = e.lineWidthPt * 25.4 / 72.0;
                // The longer side decides the direction, and a square frame gives a horizontal
                // line.
                const bool horizontal = e.fullWidth || rect.width() >= rect.height();
                line.rect = horizontal ? QRectF(rect.left(), rect.top(), rect.width(), 0)
                                       : QRectF(rect.left(), rect.top(), 0, rect.height());
                out.items.push_back(line);
                break;
            }
            case ElementKind::Image:
                if (!e.picture.isNull()) {
                    DrawItem image;
                    image.kind = DrawItem::Kind::Image;
                    image.rect = rect;
                    image.image = e.picture;
                    out.items.push_back(image);
                }
                break;
            }
        }
        // The front item is the band's fill, the one added before the loop.
        if (band.background.isValid()) out.items.front().rect = QRectF(left, 0, bandWidth, out.height);
        return out;
    }

    // Moves the items out, so a built band can be placed once; a band that goes to another page is
    // built again.
    void place(Built& built) {
        auto& items = page().items;
        for (auto& item : built.items) {
            item.rect.translate(0, y_);
            items.push_back(std::move(item));
        }
        y_ += built.height;
    }

    bool fits(double height) const { return y_ + height <= bodyBottom_ + kEpsilonMm; }

    void startPage(bool blank) {
        // The page before is final: nothing moves back onto it.
        if (sink_ != nullptr) handOver();
        Page p;
        p.number = pageCount() + 1;
        progress_.set(p.number);
        p.sizeMm = r_.page.sizeMm();
        p.orientation = r_.page.orientation;
        p.fonts = fontTable_;
        doc_.pages.push_back(std::move(p));
        y_ = r_.page.marginsMm.top();
        const Band* footer = r_.findBand(BandKind::PageFooter);
        // Space is kept on every non-blank page, the last included, because it is not yet known
        // which page will be last. A 297 mm page with a 10 mm bottom margin and a 15 mm footer has
        // its body end at 272 mm.
        const double reserved = footer && footer->visible && !blank ? r_.toMm(footer->height) : 0.0;
        bodyBottom_ = page().sizeMm.height() - r_.page.marginsMm.bottom() - reserved;
        if (!blank) {
            if (page().number > 1 || r_.pageHeaderOnFirstPage) placeForced(BandKind::PageHeader);
            placeForced(BandKind::ColumnHeader);
        }
        // The height after the headers. A y_ beyond it means the body already holds something,
        // which decides whether a new page would give more room.
        bodyTop_ = y_;
    }

    // The page footer sits on the page's bottom margin, below the reserved area.
    void finishPage(bool last, bool blank) {
        if (blank || (last && !r_.pageFooterOnLastPage)) return;
        Band* footer = r_.findBand(BandKind::PageFooter);
        if (!footer || !ready(*footer)) return;
        Built built = build(*footer);
        // Overwrites the running height, so no body band may follow until startPage() sets it
        // again.
        y_ = page().sizeMm.height() - r_.page.marginsMm.bottom() - built.height;
        place(built);
    }

    // Does not test the fit: starting a page from here would lead back into startPage() and its
    // headers.
    void placeForced(BandKind kind) {
        Band* band = r_.findBand(kind);
        if (!band || !ready(*band)) return;
        Built built = build(*band);
        place(built);
    }

    void newPage() {
        finishPage(false, false);
        startPage(false);
    }

    // A band outside any group: on the next page when it does not fit here.
    void fitPlain(BandKind kind) {
        Band* band = r_.findBand(kind);
        if (!band || !ready(*band)) return;
        Built built = build(*band);
        // A band too high for an empty page is placed anyway; moving it on would produce new pages
        // without end.
        if (!fits(built.height) && y_ > bodyTop_ + kEpsilonMm) {
            newPage();
            // Built again because page numbers in it may have changed; the before-print event is
            // not repeated.
            built = build(*band);
        }
        place(built);
    }

    // A band of the open group. When it does not fit and the group keeps together, began
    // on this page below its top and was not moved before, the group is taken back off the
    // page and started again on the next one: returns false, with the data set on the
    // group's first record.
    bool fitInGroup(BandKind kind) {
        Band* band = r_.findBand(kind);
        // A band with nothing to print counts as done, so the caller goes on.
        if (!band || !ready(*band)) return true;
        Built built = build(*band);
        if (fits(built.height)) {
            place(built);
            return true;
        }
        // A group that began at the top of the body gains nothing from moving, and one that began
        // on an earlier page cannot be called back. Example: with the body ending at 272, a group
        // starting at 250 with a 6 mm header and 8 mm rows places two rows up to 272; the third
        // fails, the page is cut back to 250, and the group restarts on the next page.
        if (grouped_ && groupOpen_ && r_.groupKeepTogether && !mark_.moved && mark_.page == pageIndex() &&
            mark_.y > bodyTop_ + kEpsilonMm) {
            page().items.resize(mark_.items);
            y_ = mark_.y;
            // Restored before newPage(), so a total in the old page's footer leaves out the
            // withdrawn group.
            totalSums_ = mark_.totals;
            newPage();
            // Survives into the restarted group through beginGroup(), so a group too long for one
            // page is split the second time instead of moving forever.
            mark_.moved = true;
            groupOpen_ = false;
            // Comes after newPage(), so the old page's footer and the new page's headers are built
            // on the record that did not fit.
            walkTo(mark_.recNo);
            return false;
        }
        if (y_ > bodyTop_ + kEpsilonMm) {
            newPage();
            built = build(*band);
        }
        place(built);
        return true;
    }

    void beginGroup() {
        const int recNo = walkMark();
        // The flag carries over when the same first record starts again; a different group starts
        // with a fresh one.
        const bool moved = mark_.moved && mark_.recNo == recNo;
        // Taken before the header is placed, so cutting back to it removes the header too.
        mark_ = GroupMark{pageIndex(), page().items.size(), y_, totalSums_, recNo, moved};
        groupSums_.clear();
        groupOpen_ = true;
    }

    // Called after the detail is placed, so a record that causes the group to move is not counted.
    // Nulls are skipped and leave the sums unchanged.
    void accumulate() {
        for (const dbaccess::Field* f : summed_) {
            const dbaccess::Variant v = f->value();
            if (v.isNull()) continue;
            const double x = v.toReal();
            groupSums_[f->name()] += x;
            totalSums_[f->name()] += x;
        }
    }

    void runRows() {
        while (!walkEof()) {
            progress_.set(pageCount());
            if (grouped_ && !groupOpen_) {
                beginGroup();
                // When a group has been taken back, the data set is on its first record and the
                // group is closed, so continuing the loop begins it again. The same holds for the
                // two checks below.
                if (!fitInGroup(BandKind::GroupHeader)) continue;
            }
            if (!fitInGroup(BandKind::Detail)) continue;
            accumulate();
            if (!grouped_) {
                walkNext();
                continue;
            }
            // The group's end shows only by looking one record ahead. For keys A, A, B: after the
            // second A the walk steps to B, sees the change, steps back for the footer, and then
            // moves on to B to open the next group.
            const dbaccess::Variant key = groupKeyField_->value();
            walkNext();
            if (!walkEof() && groupKeyField_->value() == key) continue;
            // The footer reads the group's last record.
            const bool atEnd = walkEof();
            // At the end there is no next group's record to step back from.
            if (!atEnd) walkPrior();
            if (!fitInGroup(BandKind::GroupFooter)) continue;
            groupOpen_ = false;
            if (!atEnd) walkNext();
        }
    }

    // The walk over the records: the data set's own order, or the report's row order (by
    // position in it; a mark is then that position).
    void walkFirst() {
        if (order_.empty()) return q_->first();
        at_ = 0;
        q_->moveTo(order_.front());
    }
    bool walkEof() const { return order_.empty() ? q_->eof() : at_ >= order_.size(); }
    void walkNext() {
        if (order_.empty()) return q_->next();
        // Past the last position the data set is not moved, so it stays on the last record for the
        // final footer and the summary.
        if (++at_ < order_.size()) q_->moveTo(order_[at_]);
    }
    void walkPrior() {
        if (order_.empty()) return q_->prior();
        if (at_ > 0) q_->moveTo(order_[--at_]);
    }
    // A record number or a position, depending on the mode; it is meant for walkTo() and for
    // comparison with another mark of the same run.
    int walkMark() const { return order_.empty() ? q_->recNo() : int(at_); }
    void walkTo(int mark) {
        if (order_.empty()) return q_->moveTo(mark);
        at_ = std::size_t(mark);
        q_->moveTo(order_[at_]);
    }

    void resolvePageCount() {
        const int count = int(doc_.pages.size());
        for (auto& p : doc_.pages)
            for (auto& item : p.items) {
                if (item.pendingVariable < 0) continue;
                const QString n = plainLocale_.toString(count);
                // Replaces the text alone, keeping the font and rectangle chosen during layout:
                // the second of 3 pages reads "2 / 3".
                item.text = SystemVariable(item.pendingVariable) == SystemVariable::PageCount
                                ? n
                                : plainLocale_.toString(p.number) + QLatin1String(" / ") + n;
                item.pendingVariable = -1;
            }
    }

    Report& r_;
    dbaccess::Query* q_;
    std::vector<int> order_;
    std::size_t at_ = 0;
    // For values with a display format; plainLocale_ is the same locale without thousands
    // separators.
    QLocale locale_;
    QLocale plainLocale_;
    QDateTime printTime_;
    QImage measuringDevice_;
    std::vector<QFontMetricsF> metrics_;
    std::vector<std::array<double, 0x300>>
        charWidths_; // per font: advance of each Latin character, -1 unknown
    // Shared by every page; grows while pages are laid out.
    std::shared_ptr<std::vector<QFont>> fontTable_ = std::make_shared<std::vector<QFont>>();
    std::unordered_map<const Element*, int> fontOf_;
    std::unordered_map<const Element*, dbaccess::Field*> fields_;
    std::unordered_map<const Element*, platform::DisplayFormat> numberFormats_;
    QStringList sumFields_;
    std::vector<const dbaccess::Field*> summed_;
    const dbaccess::Field* groupKeyField_ = nullptr;
    QHash<QString, QString> lineCache_;
    QHash<QString, QStringList> memoCache_;
    // Keyed by field name, so elements on one field share a sum. groupSums_ restarts with each
    // group, while totalSums_ runs through the report.
    std::map<QString, double> groupSums_, totalSums_;
    GroupMark mark_;
    bool grouped_ = false;
    bool groupOpen_ = false;
    Document doc_;
    // Not owned; null means the pages stay in doc_. The caller keeps it alive for the run.
    const PageSink* sink_;
    int knownPageCount_;
    int pageBase_ = 0; // pages handed to the sink
    platform::ProgressStep progress_;
    // Where the next band goes, in millimetres from the top of the paper; bodyTop_ and bodyBottom_
    // use the same scale.
    double y_ = 0;
    double bodyTop_ = 0;
    double bodyBottom_ = 0;
};

} // namespace

Document layoutReport(Report& report) {
    return Layouter(report, nullptr, 0).run();
}

// Looks at the report as it stands before its events run, and ignores disabled elements, which
// print nothing.
bool countsPages(const Report& report) {
    for (int k = 0; k < 7; ++k)
        if (const Band* band = report.findBand(BandKind(k)))
            for (const auto& e : band->elements())
                if (e->enabled && e->kind == ElementKind::SystemVariable &&
                    (e->variable == SystemVariable::PageCount || e->variable == SystemVariable::PageNofM))
                    return true;
    return false;
}

int layoutReport(Report& report, const PageSink& sink) {
    int pageCount = 0;
    if (countsPages(report)) {
        // The count first, from a pass that keeps no page.
        const PageSink discard = [](Page&&) {};
        // Counts print as 0 in this pass. That does not shift page breaks, because a variable's
        // text is fitted into its frame and does not change the band's height. Before-print events
        // run in both passes, so they have to act alike each time for the count to hold.
        Layouter counting(report, &discard, 0);
        counting.run();
        pageCount = counting.pageCount();
    }
    // A fresh instance, since the counting one still holds its totals and page count.
    Layouter layouter(report, &sink, pageCount);
    layouter.run();
    return layouter.pageCount();
}

} // namespace report
