// The icons the program's frame names, drawn by the Qt backend: each name in the forms the
// program writes it, and no two drawings alike. A contact sheet of them goes to the build tree
// (screenshots/) for people to judge.

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "runtime/qt/gui.h"
#include "tests/runtime/qt/qt_support.h"

namespace {

using rt::qt::detail::iconFor;

// Stems as the frame's toolbar and its lists' paging buttons name them.
const std::vector<std::string> kFrameIcons = {
    "IMPORT",  "TIDNING", "SETUP",   "TASK",     "PERS2",    "DUPL",     "EXPADR",
    "COUNT",   "TRASH1",  "ATTACH",  "EXPMSG",   "SKRIV7",   "COPY",     "KONTROLL",
    "ADMIN",   "SEARCH2", "SEARCH3", "EXIT1",    "VCRFIRST", "VCRPRIOR", "VCRUP",
    "VCRDOWN", "VCRNEXT", "VCRLAST", "PREVFILT", "FILTER",   "NEXTFILT", "AASYSTEM",
};

// The runtime's own, which the program's must not shadow or lose.
const std::vector<std::string> kRuntimeIcons = {"FILE",        "FOLDER", "MAIL", "FIND",  "PRINT", "HELP",
                                                "EXCLAMATION", "DELETE", "DRAG", "FIRST", "LAST"};

QImage image(const QIcon& icon, int size) {
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool anythingDrawn(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0) return true;
    return false;
}

TEST(DrawnIcons, EveryFormOfANameGivesItsDrawing) {
    qttest::app();
    std::vector<std::string> all = kFrameIcons;
    all.insert(all.end(), kRuntimeIcons.begin(), kRuntimeIcons.end());
    for (const std::string& stem : all) {
        const QImage plain = image(iconFor(stem + ".ICO"), 16);
        for (const std::string& form : {stem + ".ICO", "~" + stem + ".ICO", "~" + stem}) {
            SCOPED_TRACE(form);
            const QIcon icon = iconFor(form);
            ASSERT_FALSE(icon.isNull());
            const QImage drawn = image(icon, 16);
            EXPECT_EQ(drawn.size(), QSize(16, 16));
            EXPECT_TRUE(anythingDrawn(drawn));
            EXPECT_TRUE(drawn == plain);
        }
    }
}

TEST(DrawnIcons, NoTwoOfTheFramesDrawingsAreAlike) {
    qttest::app();
    std::vector<QImage> drawn;
    for (const std::string& stem : kFrameIcons) drawn.push_back(image(iconFor("~" + stem + ".ICO"), 16));
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_FALSE(drawn[i] == drawn[j]) << kFrameIcons[i] << " and " << kFrameIcons[j];
}

TEST(DrawnIcons, TheFramesWindowIconIsTheLogo) {
    qttest::app();
    EXPECT_TRUE(image(iconFor("~AASYSTEM.ICO"), 32) == image(iconFor("~Quillery"), 32));
}

TEST(DrawnIcons, ANameNothingDrawsGivesNoIcon) {
    qttest::app();
    EXPECT_TRUE(iconFor("~NOSUCHICON.ICO").isNull());
}

TEST(DrawnIcons, ContactSheetOfTheFramesIconsIsDrawnAsPng) {
    qttest::app();
    // Each at 32 pixels and at the 16 a toolbar shows, on a toolbar's grey, with its name.
    constexpr int kColumns = 7, kCellWidth = 96, kCellHeight = 64;
    const int rows = (static_cast<int>(kFrameIcons.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCellWidth, rows * kCellHeight, QImage::Format_ARGB32);
    sheet.fill(QColor(239, 239, 239));
    {
        QPainter p(&sheet);
        QFont f = p.font();
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(Qt::black);
        for (std::size_t i = 0; i < kFrameIcons.size(); ++i) {
            const int x = static_cast<int>(i) % kColumns * kCellWidth;
            const int y = static_cast<int>(i) / kColumns * kCellHeight;
            const QIcon icon = iconFor("~" + kFrameIcons[i] + ".ICO");
            p.drawPixmap(x + 14, y + 8, icon.pixmap(32, 32));
            p.drawPixmap(x + 62, y + 16, icon.pixmap(16, 16));
            p.drawText(QRect(x, y + 44, kCellWidth, 16), Qt::AlignCenter,
                       QString::fromStdString(kFrameIcons[i]));
        }
    }
    QTemporaryDir dir;
    ASSERT_TRUE(sheet.save(dir.filePath("frame_icons.png"), "PNG"));
    EXPECT_EQ(QImage(dir.filePath("frame_icons.png")).size(), sheet.size());
    qttest::publish(dir.filePath("frame_icons.png"), "frame_icons.png");
}

}  // namespace
