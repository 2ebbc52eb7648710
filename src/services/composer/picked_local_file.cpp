/*
 * Picks a local file and finds its display name and size. pick awaits the picker, remembers the
 * path and then awaits readSize, which does the file access on a pool thread; an unreadable size
 * does not fail the pick.
 */
#include "services/composer/picked_local_file.h"

#include "platform/composer_local_files.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace pickedLocalFile {

QString displayName(const QString& path)
{
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // Without a separator the index is -1, so mid(0) takes the whole path. A path ending in a
    // separator has no last part and is returned whole.
    const QString name = path.mid(slash + 1);
    return name.isEmpty() ? path : name;
}

QCoro::Task<std::optional<qint64>> readSize(QString path)
{
    try {
        // Made before the wait: temporaries inside a co_await expression are not safe.
        auto reading = QtConcurrent::run([path]() -> std::optional<qint64> {
            const QFileInfo info(path);
            if (!info.isFile()) {
                return std::nullopt;
            }
            return info.size();
        });
        co_return co_await reading;
    } catch (...) {
        // A failure to start or finish the read also counts as an unknown size.
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<Chosen>> pick(FilePicker& picker, FilePickerFilter filter)
{
    auto picking = picker.pickFile(std::move(filter));
    const std::optional<QString> path = co_await std::move(picking);
    if (!path) {
        co_return std::nullopt;
    }
    composerLocalFiles().rememberPicked(*path);
    auto reading = readSize(*path);
    std::optional<qint64> size = co_await std::move(reading);
    co_return Chosen{*path, size};
}

} // namespace pickedLocalFile
