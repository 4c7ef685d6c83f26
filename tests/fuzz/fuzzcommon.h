#pragma once

// Shared set-up of the libFuzzer harnesses: a core application, no log
// output (the parsers log every refusal, which would drown the fuzzer), and a
// private scratch folder with a throwaway HOME under it, so that nothing a
// harness writes lands outside.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Fuzz {

inline void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

// Call first in LLVMFuzzerInitialize. FUZZ_VERBOSE=1 keeps the log.
inline void init()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    const QByteArray home = QFile::encodeName(dir.path() + QStringLiteral("/home"));
    QDir().mkpath(QString::fromLocal8Bit(home));
    qputenv("HOME", home);
    qputenv("XDG_RUNTIME_DIR", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    if (qEnvironmentVariableIntValue("FUZZ_VERBOSE") == 0)
        qInstallMessageHandler(quiet);
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
}

// As init(), for a harness whose code has size limits past the 4 KB that libFuzzer tries by
// default: inputs up to `maxLength` bytes. Runs before libFuzzer reads its flags, which see a
// "-max_len" put in front of the given ones, so one given on the command line still wins.
inline void init(int *argc, char ***argv, size_t maxLength)
{
    init();
    if (!argc || !argv || *argc < 1)
        return;
    static std::string flag = "-max_len=" + std::to_string(maxLength);
    static std::vector<char *> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, flag.data());
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
}

// The scratch folder (exists after init()).
inline QString scratch()
{
    return QDir::homePath();
}

inline bool writeFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    return writeFile(path, reinterpret_cast<const uint8_t *>(data.constData()),
                     size_t(data.size()));
}

// A property the parser must keep broke: stop with a crash libFuzzer records.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

} // namespace Fuzz
