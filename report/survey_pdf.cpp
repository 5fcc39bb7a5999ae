#include "report/survey_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "presentation/plot_geometry.h"
#include "protocol/record_text.h"
#include "text/cp936.h"

namespace {

constexpr double kMargin = 40;
constexpr double kBottom = kReportPageHeightPt - kMargin;
constexpr double kTextWidth = kReportPageWidthPt - 2 * kMargin;
constexpr double kBodySize = 7.5;
constexpr double kPlotRadius = 85;
// The most remarks the report lists; a count says how many more there were.
constexpr size_t kMaxRemarks = 12;

// Columns of an item's row.
constexpr double kIdX = kMargin, kNameX = kMargin + 24, kStatusX = kMargin + 206, kValueX = kMargin + 300;

struct Rgb {
    double r, g, b;
};
constexpr Rgb kInk{0, 0, 0}, kGrey{0.45, 0.45, 0.45}, kRule{0.75, 0.75, 0.75};
Rgb StatusInk(SurveyStatus s) {
    switch (s) {
        case SurveyStatus::kPass: return {0.05, 0.45, 0.15};
        case SurveyStatus::kWarn: return {0.7, 0.45, 0};
        case SurveyStatus::kFail: return {0.75, 0.05, 0.05};
        default: return kGrey;
    }
}

// Text from the line may hold any bytes: pango takes valid UTF-8 only.
std::string Valid(std::string_view text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

std::string Fixed(double n, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, n);
    return text;
}

class Page {
public:
    explicit Page(cairo_t* cr) : m_cr(cr) {}

    // Sets `text` at (x, y) in `width`, wrapping; returns its height.
    double Text(double x, double y, double width, std::string_view text, double size = kBodySize, bool bold = false,
                Rgb ink = kInk) {
        PangoLayout* layout = pango_cairo_create_layout(m_cr);
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, kReportFontFamily);
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        const std::string valid = Valid(text);
        pango_layout_set_text(layout, valid.data(), static_cast<int>(valid.size()));
        cairo_set_source_rgb(m_cr, ink.r, ink.g, ink.b);
        cairo_move_to(m_cr, x, y);
        pango_cairo_show_layout(m_cr, layout);
        int w = 0, h = 0;
        pango_layout_get_size(layout, &w, &h);
        pango_font_description_free(font);
        g_object_unref(layout);
        return static_cast<double>(h) / PANGO_SCALE;
    }
    void Rule(double y, Rgb ink = kRule, double x0 = kMargin, double x1 = kMargin + kTextWidth) {
        cairo_set_source_rgb(m_cr, ink.r, ink.g, ink.b);
        cairo_set_line_width(m_cr, 0.5);
        cairo_move_to(m_cr, x0, y);
        cairo_line_to(m_cr, x1, y);
        cairo_stroke(m_cr);
    }
    // A label and the blank line after it, for the inspector's pen.
    double Blank(double x, double y, double width, std::string_view label) {
        const double h = Text(x, y, width, label);
        Rule(y + h + 9, kGrey, x, x + width);
        return h + 14;
    }
    cairo_t* Cairo() { return m_cr; }

private:
    cairo_t* m_cr;
};

class Writer {
public:
    Writer(cairo_t* cr, const SurveyRun& run) : m_page(cr), m_cr(cr), m_run(run) {}

    void Draw() {
        Title();
        Header();
        for (const SurveySection& section : SurveySections()) {
            Section(section);
            for (const SurveyItemResult& r : m_run.items) {
                if (r.row->id.front() == section.number) Item(r);
            }
        }
        Plot();
        Closing();
    }

private:
    void Room(double height) {
        if (m_y + height <= kBottom) return;
        cairo_show_page(m_cr);
        m_y = kMargin;
    }

    void Title() {
        m_y += m_page.Text(kMargin, m_y, kTextWidth, "AIS annual test report (AIS 年度检验报告)", 14, true);
        const std::string started = SurveyTimeText(m_run.startedUnix);
        const std::string when = started.substr(0, 10) + " " + started.substr(11, 8) + " UTC";
        m_y += m_page.Text(kMargin, m_y + 2, kTextWidth,
                           "Date and time (日期和时间): " + when + "    Port (端口): " + m_run.port +
                               "    Listened (收听): " + Fixed(m_run.evidence.listenedSeconds, 1) + " s",
                           kBodySize, false, kGrey) +
               6;
        m_page.Rule(m_y, kInk);
        m_y += 5;
    }

    void Header() {
        const std::optional<DeviceConfig>& r = m_run.evidence.read;
        const std::string name = r ? Cp936ToUtf8Lossy(RecordText(r->name)) : std::string();
        const std::string call = r ? Cp936ToUtf8Lossy(RecordText(r->callSign)) : std::string();
        const double half = kTextWidth / 2;
        double h =
            m_page.Text(kMargin, m_y, half - 10, "Name of ship and call sign (船名和呼号): " + name + " / " + call);
        h = std::max(h, m_page.Text(kMargin + half, m_y, half,
                                    "MMSI number (MMSI 号码): " + (r ? std::to_string(r->mmsi) : "")));
        m_y += h + 3;
        h = m_page.Text(kMargin, m_y, half - 10, "IMO number (IMO 编号): " + (r ? std::to_string(r->imo) : ""));
        m_y += h + 6;
        const double third = kTextWidth / 3;
        const double b = std::max({m_page.Blank(kMargin, m_y, third - 10, "Port of registry (船籍港)"),
                                   m_page.Blank(kMargin + third, m_y, third - 10, "Gross tonnage (总吨位)"),
                                   m_page.Blank(kMargin + 2 * third, m_y, third, "Date keel laid (安放龙骨日期)")});
        m_y += b + 2;
    }

    void Section(const SurveySection& s) {
        Room(40);
        m_y += 4;
        m_y += m_page.Text(kMargin, m_y, kTextWidth,
                           std::string(1, s.number) + ". " + std::string(s.name) + " (" + std::string(s.nameZh) + ")",
                           9.5, true) +
               2;
        m_page.Rule(m_y, kInk);
        m_y += 2;
    }

    void Item(const SurveyItemResult& r) {
        const SurveyVerdict& v = r.verdict;
        std::string values;
        const std::string conf = SurveyValueText(v.configured), air = SurveyValueText(v.onAir);
        if (!conf.empty()) values += "Configured (配置): " + conf + "\n";
        if (!air.empty()) values += "On air (发射): " + air + "\n";
        values += v.note;
        // Measured first, on a page of its own if it does not fit.
        cairo_save(m_cr);
        cairo_push_group(m_cr);
        const double height = Row(r, values);
        cairo_pattern_destroy(cairo_pop_group(m_cr));
        cairo_restore(m_cr);
        Room(height + 3);
        Row(r, values);
        m_y += height + 1.5;
        m_page.Rule(m_y);
        m_y += 1.5;
    }

    double Row(const SurveyItemResult& r, const std::string& values) {
        const SurveyStatus s = r.verdict.status;
        double h = m_page.Text(kIdX, m_y, kNameX - kIdX - 2, r.row->id, kBodySize, true);
        h = std::max(h, m_page.Text(kNameX, m_y, kStatusX - kNameX - 6,
                                    std::string(r.row->name) + " (" + std::string(r.row->nameZh) + ")"));
        h = std::max(h, m_page.Text(kStatusX, m_y, kValueX - kStatusX - 4,
                                    std::string(SurveyStatusName(s)) + " (" + std::string(SurveyStatusNameZh(s)) + ")",
                                    kBodySize, true, StatusInk(s)));
        h = std::max(h, m_page.Text(kValueX, m_y, kMargin + kTextWidth - kValueX, values, kBodySize, false, kGrey));
        return h;
    }

    // The reception check's outline and the stations heard, from the own position.
    void Plot() {
        const ReceptionReport& rep = m_run.evidence.air.reception;
        Room(2 * kPlotRadius + 40);
        m_y += 6;
        m_y += m_page.Text(kMargin, m_y, kTextWidth,
                           "Reception plot (接收图): stations heard and the farthest report of each sector", 9, true) +
               4;
        const double cx = kMargin + kPlotRadius + 10, cy = m_y + kPlotRadius + 8;
        double farthest = rep.farthestNm;
        for (const OnAirVessel& v : m_run.evidence.air.vessels) {
            // A position beyond the reception check's bound is a wrong one, not a ship to scale to.
            if (v.fromOwn && v.fromOwn->distanceNm <= kReceptionMaxNm)
                farthest = std::max(farthest, v.fromOwn->distanceNm);
        }
        const double range = PlotFitRange(farthest);
        m_page.Text(cx - 4, cy - kPlotRadius - 10, 20, "N");
        cairo_set_line_width(m_cr, 0.5);
        for (int q = 1; q <= kPlotRings; ++q) {
            const double r = kPlotRadius * q / kPlotRings;
            cairo_set_source_rgb(m_cr, kRule.r, kRule.g, kRule.b);
            cairo_new_sub_path(m_cr);
            cairo_arc(m_cr, cx, cy, r, 0, 2 * M_PI);
            cairo_stroke(m_cr);
            if (q % 2 == 0)
                m_page.Text(cx + r * 0.71 + 2, cy - r * 0.71 - 10, 60,
                            Fixed(range * q / kPlotRings, range < 4 ? 1 : 0) + " nm", 6, false, kGrey);
        }
        if (!rep.hasOwnPosition) {
            m_page.Text(cx - kPlotRadius + 10, cy - 8, 2 * kPlotRadius - 20,
                        "No own position: no distances to draw (无本船位置)");
        } else {
            // The outline: each sector's farthest report, as the Status panel draws it.
            cairo_set_source_rgba(m_cr, 0.25, 0.62, 0.87, 0.6);
            cairo_set_line_width(m_cr, 1);
            cairo_move_to(m_cr, cx, cy);
            for (const ReceptionSector& s : rep.sectors) {
                const double r = PlotSectorRadius(s.farthestNm, kPlotRadius, range);
                // cairo's angles run clockwise from three o'clock; bearings clockwise from north.
                cairo_arc(m_cr, cx, cy, r, (s.fromDeg - 90) * M_PI / 180, (s.toDeg - 90) * M_PI / 180);
            }
            cairo_close_path(m_cr);
            cairo_stroke(m_cr);
            for (const OnAirVessel& v : m_run.evidence.air.vessels) {
                if (!v.fromOwn || v.fromOwn->distanceNm > range) continue;
                const PlotOffset at = PlotPlace(v.fromOwn->distanceNm, v.fromOwn->bearingDeg, kPlotRadius, range);
                cairo_set_source_rgb(m_cr, 0.1, 0.3, 0.6);
                cairo_rectangle(m_cr, cx + at.x - 1.8, cy + at.y - 1.8, 3.6, 3.6);
                cairo_fill(m_cr);
            }
            cairo_set_source_rgb(m_cr, 0, 0, 0);
            cairo_move_to(m_cr, cx - 4, cy);
            cairo_line_to(m_cr, cx + 4, cy);
            cairo_move_to(m_cr, cx, cy - 4);
            cairo_line_to(m_cr, cx, cy + 4);
            cairo_stroke(m_cr);
        }
        // Beside it: the check in words and the count.
        const double tx = cx + kPlotRadius + 20, tw = kMargin + kTextWidth - tx;
        double y = cy - kPlotRadius;
        y += m_page.Text(tx, y, tw,
                         "Stations heard (收到的台站): " + std::to_string(m_run.evidence.air.vessels.size())) +
             3;
        y += m_page.Text(tx, y, tw, "Outer ring (外圈): " + Fixed(range, range < 4 ? 1 : 0) + " nm") + 3;
        m_page.Text(tx, y, tw, "Reception (接收): " + ReceptionSummary(rep), kBodySize, false, kGrey);
        m_y = cy + kPlotRadius + 10;
    }

    void Closing() {
        std::vector<std::string> remarks = SurveyRemarks(m_run.evidence);
        const size_t more = remarks.size() > kMaxRemarks ? remarks.size() - kMaxRemarks : 0;
        remarks.resize(std::min(remarks.size(), kMaxRemarks));
        std::string text;
        for (const std::string& r : remarks) text += r + "\n";
        if (more > 0) text += "and " + std::to_string(more) + " more\n";
        if (remarks.empty()) text = "none heard\n";
        text += "5.4 and 5.5 were judged over the configuration port (5.4 和 5.5 经配置端口判定).";
        Room(170);
        m_y += 6;
        m_y += m_page.Blank(kMargin, m_y, kTextWidth,
                            "Is there electromagnetic interference from the AIS to other equipment? (AIS "
                            "对其他设备是否有电磁干扰？) yes / no");
        m_y += m_page.Text(kMargin, m_y, kTextWidth, "Remarks (备注): alarms active during the test and texts heard",
                           kBodySize, true) +
               2;
        m_y += m_page.Text(kMargin, m_y, kTextWidth, text, kBodySize, false, kGrey) + 8;
        const double half = kTextWidth / 2;
        const double a = std::max(m_page.Blank(kMargin, m_y, half - 10, "Place (地点)"),
                                  m_page.Blank(kMargin + half, m_y, half, "Date (日期)"));
        m_y += a + 2;
        m_page.Blank(kMargin, m_y, half - 10, "Name of inspector (检验员姓名)");
        m_page.Blank(kMargin + half, m_y, half, "Signature (签名)");
    }

    Page m_page;
    cairo_t* m_cr;
    const SurveyRun& m_run;
    double m_y = kMargin;
};

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool SurveyReportPdf(const SurveyRun& run, std::string& pdf, std::string& error) {
    pdf.clear();
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(Append, &pdf, kReportPageWidthPt, kReportPageHeightPt);
    // The survey's start, not the moment of writing: two reports of one survey are the same file.
    const std::string started = SurveyTimeText(run.startedUnix);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, started.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "AIS annual test report");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "velmor");
    cairo_t* cr = cairo_create(surface);
    Writer(cr, run).Draw();
    cairo_show_page(cr);
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : finished;
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot make the PDF: ") + cairo_status_to_string(status);
        pdf.clear();
        return false;
    }
    return true;
}
