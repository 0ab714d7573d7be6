// The resource directory and the files in it.

#include "runtime/qt/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <mutex>

#include "runtime/core/str.h"
#include "runtime/qt/convert.h"
#include "runtime/qt/qt.h"

namespace rt::qt {

namespace {

std::mutex g_mutex;
std::string g_dir;  // set by setResourceDir

}  // namespace

void setResourceDir(std::string dir) {
    std::lock_guard lock(g_mutex);
    g_dir = std::move(dir);
}

std::string resourceDir() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_dir.empty()) return g_dir;
    }
    if (const char* env = std::getenv("QUILLERY_RESOURCES"); env && *env) return env;
    // An installed program keeps its resources beside it; a build tree uses the sources'.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
        if (QFileInfo(beside).isDir()) return beside.toStdString();
    }
#ifdef QY_RESOURCE_DIR
    return QY_RESOURCE_DIR;
#else
    return "resources";
#endif
}

namespace detail {

std::string resourceStem(std::string_view name) {
    while (!name.empty() && (name.front() == '~' || name.front() == ' ')) name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return UPPER(name);
}

QString findResource(std::string_view folder, std::string_view name,
                     std::initializer_list<const char*> extensions) {
    std::string_view n = name;
    while (!n.empty() && (n.front() == '~' || n.front() == ' ')) n.remove_prefix(1);
    // A name is a file in the folder, never a path: "..", "/" and "\" lead elsewhere.
    if (n.empty() || n.find('/') != std::string_view::npos || n.find('\\') != std::string_view::npos ||
        n.find("..") != std::string_view::npos)
        return {};
    const std::string stem = resourceStem(n);
    // A help topic may hold a dot of its own ("~What_s_new_in_3.9_"): the whole name counts too.
    const std::string whole = UPPER(n);
    const QDir dir(QString::fromStdString(resourceDir()) + QLatin1Char('/') + toQt(folder));
    if (!dir.exists()) return {};
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Readable);
    for (const char* ext : extensions) {
        for (const QFileInfo& f : files) {
            if (f.suffix().compare(QLatin1String(ext), Qt::CaseInsensitive) != 0) continue;
            const std::string base = UPPER(fromQt(f.completeBaseName()));
            if (base == stem || base == whole) return f.absoluteFilePath();
        }
    }
    return {};
}

}  // namespace detail
}  // namespace rt::qt
