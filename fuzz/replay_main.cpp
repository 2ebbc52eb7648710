// Replays a corpus through a fuzz target without libFuzzer: `pelorand_fuzz_replay <target>
// <folder or file>...` feeds every file of the folders (and every file) given after the target's
// name once to LLVMFuzzerTestOneInput, in name order, with the target's runTarget behind it.
// Used by the normal test build, so the corpora run as tests with the usual compiler.
#include "fuzz_support.h"
#include "replay_targets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

int (*g_replayedTarget)(const std::uint8_t* data, std::size_t size) = nullptr;

} // namespace

// The target named on the command line.
int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    return g_replayedTarget(data, size);
}

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "Usage: %s <target> <folder or file>...\n", argv[0]);
        return 2;
    }
    for (const fuzz::ReplayTarget& target : fuzz::replayTargets()) {
        if (std::strcmp(target.name, argv[1]) == 0) {
            g_replayedTarget = target.run;
        }
    }
    if (g_replayedTarget == nullptr) {
        std::fprintf(stderr, "No fuzz target named %s\n", argv[1]);
        return 2;
    }
    int count = 0;
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QStringList files;
        if (QFileInfo(path).isDir()) {
            const QDir dir(path);
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
                files.append(dir.filePath(name));
            }
        } else {
            files.append(path);
        }
        for (const QString& name : files) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "Cannot read %s\n", qPrintable(name));
                return 1;
            }
            const QByteArray input = file.readAll();
            std::fprintf(stderr, "Running %s (%lld bytes)\n", qPrintable(name),
                         static_cast<long long>(input.size()));
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()),
                                   std::size_t(input.size()));
            ++count;
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "No input to replay\n");
        return 1;
    }
    std::fprintf(stderr, "Replayed %d inputs\n", count);
    return 0;
}
