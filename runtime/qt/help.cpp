// The help window: one window for the program, showing the page of a topic from resources/help.

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"
#include "runtime/qt/qt.h"
#include "runtime/qt/resources.h"

namespace rt::qt {

// Finds the page of a help topic and shows it in one reused browser window. helpPage falls back
// from the topic to the Contents page and returns an empty string when neither is found, which
// Gui::showHelp turns into a short message.
std::string helpPage(std::string_view topic) {
    QString page = detail::findResource("help", topic, {"html", "htm"});
    if (page.isEmpty()) page = detail::findResource("help", "Contents", {"html", "htm"});
    return page.toStdString();
}

namespace detail {

void Gui::showHelp(std::string_view topic) {
    // Closing the window merely hides it, so it is usually still there; the QPointer is null if it
    // was deleted.
    if (!help_) {
        help_ = new QTextBrowser;
        help_->setObjectName(QStringLiteral("help"));
        help_->setWindowTitle(QStringLiteral("Quillery Help"));
        help_->setOpenExternalLinks(true);
        help_->resize(560, 480);
    }
    const std::string page = helpPage(topic);
    // Lets relative names in a page be found in the help folder.
    help_->setSearchPaths({QString::fromStdString(resourceDir()) + QStringLiteral("/help")});
    if (page.empty()) {
        help_->setPlainText(QStringLiteral("No help is installed."));
    } else {
        help_->setSource(QUrl::fromLocalFile(QString::fromStdString(page)));
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

}  // namespace detail
}  // namespace rt::qt
