/*
 * Reads the options, runs the demo generator into standard output and turns output failures into
 * exit code 1. Unknown arguments, or a seed that is missing or not an unsigned number, print usage
 * and exit with 2.
 */
#include "DemoGenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {
int usage()
{
    std::fprintf(stderr, "usage: quillary-demogen [--seed N] [--large]\n"
                         "Writes SQL that fills the (already created) register schema, upgrades applied, with demo data.\n");
    return 2;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    DemoGenerator::Options options;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--large")) {
            options.large = true;
        } else if (args[i] == QLatin1String("--seed") && i + 1 < args.size()) {
            bool ok = false;
            options.seed = args[++i].toULongLong(&ok);
            if (!ok)
                return usage();
        } else {
            return usage();
        }
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    DemoGenerator(options).write(&out);
    // Flushed before the error check so that a failed buffered write is reported.
    out.flush();
    if (out.error() != QFileDevice::NoError) {
        std::fprintf(stderr, "quillary-demogen: %s\n", qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
