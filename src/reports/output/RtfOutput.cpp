/*
 * Builds an RTF document from a rendered report and writes it to a file. RtfBuilder first walks
 * every text item to fill the colour and font tables, because the RTF header must hold both tables
 * before the body refers to them by index. build() then emits each page as its own section: texts
 * and pictures become frames placed on the page, and fills and lines become drawing shapes behind
 * them. The tables and a running shape counter carry across pages, so one builder serves exactly
 * one document. writeRtf only stores the bytes, and reports the file's error text when opening,
 * writing, flushing or closing fails.
 */
#include "reports/output/RtfOutput.h"

#include "data/fb/WindowsText.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include <cmath>

namespace tivra::reports {

namespace {

// There are 1440 twips to the inch and 25.4 mm to the inch, so 210 mm becomes 210 × 1440 / 25.4 ≈
// 11905.5, rounded to 11906.
int twips(double mm) { return int(std::lround(mm * 1440.0 / 25.4)); }
// Drawing-shape line widths are in English Metric Units, 36000 to the millimetre, so a 0.25 mm pen
// gives 9000.
long emu(double mm) { return std::lround(mm * 36000.0); }

QByteArray escape(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == '\r') {
            continue;
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u < 0x20) {
            continue;
        } else {
            // The fallback after the Unicode escape is the character in the
            // document's code page, as Word writes it: a reader that skips
            // the escape still shows the character, not '?'.
            out += "\\u" + QByteArray::number(int(short(u)));
            const QString one(c);
            if (data::isWindows1252(u))
                out += "\\'" + data::toWindows1252(one).toHex();
            else
                out += '?';
        }
    }
    return out;
}

// Packs a colour as red + green·256 + blue·65536, the byte order that drawing-shape colour
// properties use; pure blue (0,0,255) gives 16711680.
long colourRef(const QColor &c) { return long(c.red()) + long(c.green()) * 256 + long(c.blue()) * 65536; }

// Keeps references to the report and its info, so it must not outlive them; rtfDocument only ever
// uses it as a temporary.
class RtfBuilder {
public:
    RtfBuilder(const RenderedReport &report, const DocumentInfo &info) : m_report(report), m_info(info)
    {
        // Black becomes colour entry 1, since entry 0 is auto. The report font becomes \f0, the
        // \deff0 default, whatever the texts use.
        m_colours << QColor(Qt::black);
        m_fonts << reportFontFamily();
        // Each text's colour and font are entered up front, so the table order follows first
        // appearance in the report.
        for (const RenderedPage &page : report.pages) {
            for (const PageItem &item : page.items) {
                if (item.kind == ItemKind::Text) {
                    colourIndex(item.color.isValid() ? item.color : QColor(Qt::black));
                    fontIndex(item.font.family());
                }
            }
        }
        // The grey for missing-picture boxes goes in last; if a text already uses that grey, both
        // share one index.
        colourIndex(QColor(160, 160, 160));
    }

    QByteArray build()
    {
        // The body is built before the header because text() and picture() may still add table
        // entries. The tables are written only once every page has been seen.
        QByteArray body;
        for (int n = 0; n < m_report.pageCount(); ++n) {
            // \sect separates sections, so it goes between pages and never before the first page.
            if (n > 0)
                body += "\\sect\n";
            body += section();
            body += page(m_report.pages[n]);
        }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fswiss\\fcharset0 " + escape(m_fonts[i]) + ";}";
        // The empty entry before the first colour is the auto colour, which is why colourIndex
        // adds one.
        out += "}\n{\\colortbl;";
        for (const QColor &c : m_colours)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                   QByteArray::number(c.blue()) + ';';
        out += "}\n{\\info{\\title " + escape(m_info.title) + "}{\\subject " + escape(m_info.subject) + "}}\n";
        // Sets the paper size for the whole document; 567 twips is one centimetre, and each
        // section repeats the size and margins.
        out += "\\paperw" + QByteArray::number(twips(m_report.pageSize.width())) + "\\paperh" +
               QByteArray::number(twips(m_report.pageSize.height())) +
               "\\margl567\\margr567\\margt567\\margb567\\viewkind1\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    // Drops alpha before the lookup, so one colour at different opacities shares an entry. Returns
    // the 1-based \cf number.
    int colourIndex(const QColor &c)
    {
        const QColor rgb = QColor(c.red(), c.green(), c.blue());
        int i = int(m_colours.indexOf(rgb));
        if (i < 0) {
            m_colours << rgb;
            i = int(m_colours.size()) - 1;
        }
        return i + 1; // entry 0 of the table is "auto"
    }

    // Returns the 0-based \f number. Families are compared exactly, so names that differ only in
    // case get separate entries.
    int fontIndex(const QString &family)
    {
        int i = int(m_fonts.indexOf(family));
        if (i < 0) {
            m_fonts << family;
            i = int(m_fonts.size()) - 1;
        }
        return i;
    }

    // \sbkpage starts every section on a new page, which keeps one report page per RTF page.
    QByteArray section() const
    {
        return "\\sectd\\sbkpage\\pgwsxn" + QByteArray::number(twips(m_report.pageSize.width())) + "\\pghsxn" +
               QByteArray::number(twips(m_report.pageSize.height())) +
               "\\marglsxn567\\margrsxn567\\margtsxn567\\margbsxn567\n";
    }

    // Starts a paragraph placed against the page edges (\pvpg, \phpg) at the rect's top-left, with
    // width and height at least one twip. A negative \absh means exactly that height and a
    // positive one means at least that, so texts may grow while pictures keep their box: a 12 mm
    // picture gives \absh-680.
    static QByteArray frame(const QRectF &r, bool exactHeight)
    {
        return "\\pard\\plain\\pvpg\\phpg\\posx" + QByteArray::number(twips(r.left())) + "\\posy" +
               QByteArray::number(twips(r.top())) + "\\absw" + QByteArray::number(std::max(1, twips(r.width()))) +
               "\\absh" + QByteArray::number((exactHeight ? -1 : 1) * std::max(1, twips(r.height()))) +
               "\\nowrap\\dxfrtext0\\dfrmtxtx0\\dfrmtxty0\\sb0\\sa0";
    }

    QByteArray shape(const PageItem &item)
    {
        QRectF r = item.rect;
        bool flipH = false;
        bool flipV = false;
        // A line may carry a negative width or height. The shape gets the normalised box plus flip
        // flags so it still runs the same way: from (50,10) with width -40 and height 20, the box
        // becomes (10,10)-(50,30) with fFlipH.
        if (item.kind == ItemKind::Line) {
            flipH = r.width() < 0;
            flipV = r.height() < 0;
            r = r.normalized();
        }
        QByteArray s = "{\\shp{\\*\\shpinst\\shpleft" + QByteArray::number(twips(r.left())) + "\\shptop" +
                       QByteArray::number(twips(r.top())) + "\\shpright" + QByteArray::number(twips(r.right())) +
                       "\\shpbottom" + QByteArray::number(twips(r.bottom())) +
                       "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz" +
                       QByteArray::number(m_z) + "\\shplid" + QByteArray::number(1025 + m_z);
        // m_z runs on across pages, so the z-order and shape ids stay distinct throughout the
        // document.
        ++m_z;
        auto prop = [&s](const char *name, const QByteArray &value) {
            s += "{\\sp{\\sn " + QByteArray(name) + "}{\\sv " + value + "}}";
        };
        if (item.kind == ItemKind::Line) {
            // Shape type 20 is drawn as a line, 3 as an ellipse and 1 as a rectangle.
            prop("shapeType", "20");
            if (flipH)
                prop("fFlipH", "1");
            if (flipV)
                prop("fFlipV", "1");
        } else {
            prop("shapeType", item.shape == ShapeKind::Ellipse ? "3" : "1");
            // An invalid fill colour gives an outline with no fill.
            if (item.fill.isValid()) {
                prop("fFilled", "1");
                prop("fillColor", QByteArray::number(colourRef(item.fill)));
            } else {
                prop("fFilled", "0");
            }
        }
        if (item.pen.isValid()) {
            prop("fLine", "1");
            prop("lineColor", QByteArray::number(colourRef(item.pen)));
            prop("lineWidth", QByteArray::number(emu(item.penWidth)));
        } else {
            prop("fLine", "0");
        }
        // Puts the shape behind the text frames, so a fill never hides the texts drawn over it.
        prop("fBehindDocument", "1");
        s += "}}";
        return s;
    }

    QByteArray text(const PageItem &item)
    {
        QRectF r = item.rect;
        if (!item.wordWrap) {
            // Other programs measure fonts a little differently: give single-line
            // texts room so that they do not break.
            const double extra = r.width() * 0.15 + 1.0;
            if (item.alignment & Qt::AlignRight)
                r.setLeft(std::max(0.0, r.left() - extra));
            else if (item.alignment & Qt::AlignHCenter)
                r.adjust(-extra / 2, 0, extra / 2, 0);
            else
                r.setRight(r.right() + extra);
        }
        QByteArray s = frame(r, false);
        // When several alignment flags are set, right wins over centre and centre over justify.
        if (item.alignment & Qt::AlignRight)
            s += "\\qr";
        else if (item.alignment & Qt::AlignHCenter)
            s += "\\qc";
        else if (item.alignment & Qt::AlignJustify)
            s += "\\qj";
        else
            s += "\\ql";
        // A font sized in pixels reports no point size and falls back to 9 pt. \fs counts
        // half-points, so 9 pt becomes \fs18.
        const double points = item.font.pointSizeF() > 0 ? item.font.pointSizeF() : 9.0;
        s += "\\f" + QByteArray::number(fontIndex(item.font.family())) + "\\fs" +
             QByteArray::number(std::lround(points * 2));
        if (item.font.bold())
            s += "\\b";
        if (item.font.italic())
            s += "\\i";
        if (item.font.underline())
            s += "\\ul";
        // The constructor already entered this colour, so the lookup normally finds it rather than
        // growing the table.
        s += "\\cf" + QByteArray::number(colourIndex(item.color.isValid() ? item.color : QColor(Qt::black)));
        // The space ends the last control word before the text starts.
        s += ' ' + escape(item.text) + "\\par\n";
        return s;
    }

    QByteArray picture(const PageItem &item)
    {
        // A missing or empty picture becomes an empty frame of exactly its box size with a grey
        // single border, and a 1 pt paragraph so the box does not grow.
        if (item.imageMissing || item.image.isNull()) {
            return frame(item.rect, true) + "\\box\\brdrs\\brdrw10\\brdrcf" +
                   QByteArray::number(colourIndex(QColor(160, 160, 160))) + "\\fs2 \\par\n";
        }
        QSizeF size = item.rect.size();
        // Unless the picture is stretched, it is fitted inside its box keeping its aspect ratio,
        // from the box's top-left: a 400×200 image in a 50×50 mm box is shown 50×25 mm.
        if (!item.stretch)
            size = QSizeF(item.image.size()).scaled(size, Qt::KeepAspectRatio);
        // Pictures go in as JPEG, on white where the picture is transparent.
        QImage flat(item.image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        {
            QPainter p(&flat);
            // Painting onto the white copy blends any transparency onto white. The painter is
            // scoped so that it ends before the image is saved.
            p.drawImage(0, 0, item.image);
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        flat.save(&buffer, "JPG", 90);
        QByteArray s = frame(QRectF(item.rect.topLeft(), size), true);
        // \picw and \pich give the JPEG's pixel size, while \picwgoal and \pichgoal give the shown
        // size in twips, which is what scales the picture.
        s += "{\\pict\\jpegblip\\picw" + QByteArray::number(flat.width()) + "\\pich" +
             QByteArray::number(flat.height()) + "\\picwgoal" + QByteArray::number(twips(size.width())) +
             "\\pichgoal" + QByteArray::number(twips(size.height())) + "\n";
        const QByteArray hex = jpeg.toHex();
        // The hex is broken into 128-character lines; readers skip the whitespace inside picture
        // data.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            s += hex.mid(i, 128) + '\n';
        s += "}\\par\n";
        return s;
    }

    QByteArray page(const RenderedPage &page)
    {
        // Items are gathered in two runs so that every frame comes before the single anchor
        // paragraph that holds the shapes.
        QByteArray shapes;
        QByteArray frames;
        for (const PageItem &item : page.items) {
            switch (item.kind) {
            case ItemKind::Shape:
            case ItemKind::Line:
                shapes += shape(item);
                break;
            case ItemKind::Text:
                frames += text(item);
                break;
            case ItemKind::Image:
                frames += picture(item);
                break;
            }
        }
        // Frames come first; the page's one flowing paragraph anchors them and the drawing shapes.
        return frames + "\\pard\\plain\\fs2 " + shapes + "\\par\n";
    }

    const RenderedReport &m_report;
    const DocumentInfo &m_info;
    // Holds the colour table without the auto entry, so index i here is \cf(i + 1).
    QList<QColor> m_colours;
    QStringList m_fonts;
    // The next z-order and shape-id offset, shared by all pages.
    int m_z = 0;
};

} // namespace

QByteArray rtfDocument(const RenderedReport &report, const DocumentInfo &info)
{
    // Each call builds with a fresh temporary, so tables and shape numbering start over for every
    // document.
    return RtfBuilder(report, info).build();
}

bool writeRtf(const RenderedReport &report, const QString &path, const DocumentInfo &info, QString *error)
{
    // The whole document is built in memory before the file is opened and truncated. A failed
    // open, a short write or a failed flush returns false, with the file's error text when error
    // is given.
    const QByteArray data = rtfDocument(report, info);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    // close() can still fail after a successful flush, so its error is checked on its own.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tivra::reports
