// tarvel-package: the package server's publishing tool.
//   keygen DIR                            a key pair: DIR/package-key.pem (private) and the packageKey
//   pack TEMPLATE_FOLDER OUT.zip          a template folder as the archive the app unpacks
//   sign --key PEM [FOLDER] [--archives DIR]...       digests into package.json, then its .sig and the archives'
//   verify --public-key KEY [FOLDER] [--archives DIR]...  checks them as the app would
#include "PackageKey.h"
#include "PackagePublisher.h"

#include "core/AtomicFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdlib>
#include <ctime>

namespace {

// Turns a report into the process's exit code: 0 without errors, 1 with them. Warnings are printed
// but leave the code at 0, and the done text goes to stdout only on success, apart from the
// messages on stderr.
int report(const PackagePublisher::Report& r, const char* done)
{
    QTextStream err(stderr);
    for (const QString& w : r.warnings)
        err << "warning: " << w << "\n";
    for (const QString& e : r.errors)
        err << "refused: " << e << "\n";
    if (r.ok())
        QTextStream(stdout) << done << "\n";
    return r.ok() ? 0 : 1;
}

int keygen(const QString& dir)
{
    const PackageKey key = PackageKey::generate();
    const QString pem = dir + "/package-key.pem";
    // An existing private key is never replaced, since signatures made with it could not be made
    // again once it was lost.
    if (QFile::exists(pem)) {
        QTextStream(stderr) << "refused: " << pem << " is there already\n";
        return 1;
    }
    if (!AtomicFile::write(pem, key.privatePem()) || !QFile::setPermissions(pem, QFile::ReadOwner | QFile::WriteOwner)) {
        QTextStream(stderr) << "refused: cannot write " << pem << "\n";
        return 1;
    }
    // The public half goes through writePublished, as others need to read it. The newline added
    // here is trimmed again when verify reads the file.
    PackagePublisher::writePublished(dir + "/package-key.pub", key.publicKeyBase64().toLatin1() + '\n');
    QTextStream(stdout) << key.publicKeyBase64() << "\n";
    return 0;
}

}

// Exit codes: 0 for success, 1 when the work itself is refused, 2 for a wrong command line or an
// unusable signing key.
int main(int argc, char** argv)
{
    // A zip's entry times are local times: packed under UTC, a folder gives the same bytes in every zone.
    setenv("TZ", "UTC0", 1);
    // Makes the C library take up the new TZ before any time is converted.
    tzset();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("tarvel-package");
    QCommandLineParser parser;
    parser.setApplicationDescription("Makes the package key pair, packs template archives, signs a package server's "
                                     "folder and its archives, checks them as the app would.");
    parser.addHelpOption();
    parser.addPositionalArgument("command", "keygen DIR | pack TEMPLATE_FOLDER OUT.zip | sign [FOLDER] | verify [FOLDER]");
    parser.addPositionalArgument("folder", "the key pair's folder, the template folder, or the package folder (package.json, files/)");
    const QCommandLineOption key("key", "The private key (PEM) that signs.", "PEM");
    const QCommandLineOption publicKey("public-key", "The packageKey that checks (base64), or a file holding it.", "KEY");
    const QCommandLineOption archives("archives", "A folder whose archives (*.zip, in every subfolder) are signed or checked too; may be repeated.", "DIR");
    parser.addOptions({key, publicKey, archives});
    // Ends the process itself on --help or an unknown option, so the code below sees only parsed
    // arguments.
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    // Each command needs its exact argument count; with any other it falls through to the help at
    // the end.
    if (command == "keygen" && args.size() == 2)
        return keygen(args[1]);
    if (command == "pack" && args.size() == 3) {
        const auto packed = PackagePublisher::pack(args[1], args[2]);
        return report(packed, packed.unchanged ? "unchanged: the archive holds these files already and keeps its time" : "packed");
    }
    // Sign and verify need a folder, archives or both: "sign --archives A" has one positional
    // argument and passes, while "sign" alone does not.
    const bool hasWork = args.size() == 2 || (args.size() == 1 && parser.isSet(archives));
    // Without a folder args.value(1) is an empty string, which the publisher takes as archives
    // alone.
    const PackagePublisher publisher(args.value(1), parser.values(archives));
    if (command == "sign" && hasWork) {
        const auto pem = AtomicFile::read(parser.value(key));
        // An unreadable file and a PEM that yields no key both end up as an empty signer, so one
        // message covers them.
        const auto signer = pem ? PackageKey::fromPem(*pem) : std::nullopt;
        if (!signer) {
            QTextStream(stderr) << "refused: --key names no Ed25519 private key\n";
            return 2;
        }
        return report(publisher.sign(*signer), "signed");
    }
    if (command == "verify" && hasWork) {
        QString value = parser.value(publicKey);
        // The option's value is first tried as a file name; if no such file exists or it cannot be
        // read, the value itself is used as the key.
        if (const auto file = QFile::exists(value) ? AtomicFile::read(value) : std::nullopt)
            value = QString::fromLatin1(file->trimmed());
        return report(publisher.verify(value), "verified");
    }
    // A known command with wrong arguments skips this message and gets only the help.
    if (!QStringList{"keygen", "pack", "sign", "verify"}.contains(command))
        QTextStream(stderr) << "unknown command \"" << command << "\"\n";
    // showHelp ends the process with code 2, so main needs no return here.
    parser.showHelp(2);
}
