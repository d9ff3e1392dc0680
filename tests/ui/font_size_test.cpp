// SPDX-License-Identifier: GPL-3.0-or-later
// The forms under the desktop's font: at every desktop's default size the
// layout is the drawn one, pixel for pixel; with a larger font (14 pt, as
// a desktop theme sets it for users who need larger text) everything grows
// and no text is cut off by its control.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "fixtures/logo_views.h"
#include "gui_fixture.h"
#include "ui/BitmapInfoForm.h"
#include "ui/ClassicForm.h"
#include "ui/GenForm.h"
#include "ui/ImportForm.h"
#include "ui/PalForm.h"
#include "ui/form_layout.h"

namespace glimmerly {
namespace {

// Sets the application font as a desktop theme does, for one test.
class DesktopFont {
public:
    explicit DesktopFont(double points) : saved_(QApplication::font())
    {
        QFont f = saved_;
        f.setPointSizeF(points);
        QApplication::setFont(f);
    }
    ~DesktopFont() { QApplication::setFont(saved_); }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

private:
    QFont saved_;
};

QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

// Each control of `root` whose text does not fit it, described; with
// `shortened`, also each label shortened with an ellipsis. (A status line
// is one line by design, whatever its text: its whole text is its tooltip.)
std::vector<std::string> CutOff(QWidget& root, bool shortened)
{
    std::vector<std::string> found;
    auto report = [&](const QWidget* w, const QString& text, int need, int room) {
        if (need > room)
            found.push_back(w->objectName().toStdString() + " '" + text.toStdString() + "' needs " +
                            std::to_string(need) + " has " + std::to_string(room));
    };
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&root))
            continue;
        const QFontMetrics m(w->font());
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            // The text stands inside the button's bevel.
            report(b, b->text(), m.horizontalAdvance(Plain(b->text())) + 4, b->width());
            report(b, b->text(), m.height(), b->height());
        } else if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
            auto* box = static_cast<QAbstractButton*>(w);
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
            const QRect text = box->style()->subElementRect(
                check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, box);
            report(box, box->text(), m.horizontalAdvance(Plain(box->text())), text.width());
            report(box, box->text(), m.height(), box->height());
        } else if (auto* l = qobject_cast<QLabel*>(w); l != nullptr && l->pixmap().isNull() && !l->text().isEmpty()) {
            // A page label shortened with an ellipsis has lost its text to the room.
            if (shortened && l->text().contains(QChar(0x2026)) && !l->objectName().endsWith(QStringLiteral("Status")))
                found.push_back(l->objectName().toStdString() + " shortened to '" + l->text().toStdString() + "'");
            if (l->wordWrap())
                report(l, l->text(), l->heightForWidth(l->contentsRect().width()), l->contentsRect().height());
            else
                report(l, l->text(), m.horizontalAdvance(Plain(l->text())), l->contentsRect().width());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            report(g, g->title(), m.horizontalAdvance(Plain(g->title())) + 8, g->width());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            report(e, e->text(), m.horizontalAdvance(e->text()) + 4, e->width());
        }
    }
    return found;
}

// Every widget of `root` by its path of names and where it stands.
std::map<std::string, QRect> Geometry(QWidget& root)
{
    std::map<std::string, QRect> all{{"(form)", QRect(QPoint(0, 0), root.size())}};
    int unnamed = 0;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        std::string name = w->objectName().toStdString();
        if (name.empty())
            name = std::string(w->metaObject()->className()) + "#" + std::to_string(unnamed++);
        // A label that sizes itself to a path (under the test's own
        // temporary folder, whose name varies) keeps its place and height.
        auto* l = qobject_cast<QLabel*>(w);
        const bool path = l != nullptr && l->text().contains(QLatin1Char('/'));
        all[name] = path ? QRect(w->pos(), QSize(0, w->height())) : w->geometry();
    }
    return all;
}

// The main window with a bitmap on each page whose texts are long (the
// size label of a bitmap that must be resized), a logo, and each dialog;
// `look` is called for each form.
void EveryForm(const std::function<void(const char* form, QWidget& widget)>& look)
{
    test::FormRig rig;
    auto form = rig.makeForm();
    test::BitmapLayout big;
    big.width = 8000;
    big.height = 6000;
    test::WriteBmp(rig.dir.file("picture.bmp"), test::FullSizeWithColors(16));
    test::WriteBmp(rig.dir.file("big.bmp"), big);
    rig.choose(*form, form->AnimStuff, rig.dir.file("picture.bmp"));
    rig.choose(*form, form->StatStuff, rig.dir.file("big.bmp"));
    test::WriteBmp(rig.dir.file("logo.SYS"), test::LogoLayout(200));
    form->LoadLogoFile(rig.dir.file("logo.SYS"));
    EXPECT_EQ(rig.messages.errorBoxes, std::vector<std::string>{});
    form->show();
    for (const char* page : {"tsAnimation", "tsStatic", "tsLogo", "tsAbout"}) {
        ShowPage(*form, page);
        look(page, *form);
    }

    TBitmapInfoForm info(form.get(), form->services());
    info.ShowBitmapInfo(form->StatStuff.FileName, form->StatStuff.FileHeader, form->StatStuff.InfoHeader,
                        form->StatStuff.ColorsPresent);
    TPalForm pal(form.get(), form->services());
    pal.LoadPalette(form->AnimStuff.Palette, form->AnimStuff.PixelCounts, form->AnimStuff.ColorsPresent);
    TGenForm gen(form.get(), form->services());
    gen.actSample->trigger();
    TImportForm import(form.get(), form->services());
    TImportRequest request;
    request.source = "/pictures/holiday.png";
    request.width = 4000;
    request.height = 3000;
    request.fitReason = "It is larger than the logo and must be fitted to it.";
    import.ShowRequest(request);
    TClassicForm classic(form.get(), form->services());
    for (QDialog* d : std::initializer_list<QDialog*>{&info, &pal, &gen, &import, &classic}) {
        d->show();
        look(d->objectName().toLatin1().constData(), *d);
        d->hide();
    }
}

TEST(DesktopFont, AtEveryDesktopsDefaultSizeTheLayoutIsTheDrawnOne)
{
    std::map<std::string, std::map<std::string, QRect>> drawn;
    {
        DesktopFont qt(9);
        EXPECT_EQ(FormScale(), 1.0);
        EveryForm([&](const char* form, QWidget& w) { drawn[form] = Geometry(w); });
    }
    EXPECT_EQ(drawn["tsAnimation"]["(form)"], QRect(0, 0, 414, 180));
    for (const double points : {10.0, 11.0}) {  // KDE's and GNOME's defaults
        SCOPED_TRACE(points);
        DesktopFont desktop(points);
        EXPECT_EQ(FormScale(), 1.0);
        EveryForm([&](const char* form, QWidget& w) {
            SCOPED_TRACE(form);
            EXPECT_EQ(Geometry(w), drawn[form]);
        });
    }
}

TEST(DesktopFont, AtFourteenPointsTheFormsGrowAndNoTextIsCutOff)
{
    {
        DesktopFont normal(9);
        EveryForm([&](const char* form, QWidget& w) {
            SCOPED_TRACE(form);
            EXPECT_EQ(CutOff(w, false), std::vector<std::string>{}) << "at the drawn size already";
        });
    }
    DesktopFont large(14);
    EXPECT_NEAR(FormTextScale(), 19.0 / 12.0, 1e-9);  // 14 pt at 96 dpi: 18.7 px, taken whole
    EXPECT_EQ(FormFont().pixelSize(), 19);
    EXPECT_GT(FormScale(), FormTextScale());
    EveryForm([&](const char* form, QWidget& w) {
        SCOPED_TRACE(form);
        EXPECT_EQ(CutOff(w, true), std::vector<std::string>{});
        if (std::string(form) == "tsAnimation") {
            EXPECT_EQ(w.size(), QSize(FormUnits(414), FormUnits(180)));
            EXPECT_GT(w.width(), 414 * 19 / 12);
        }
    });
}

}  // namespace
}  // namespace glimmerly
