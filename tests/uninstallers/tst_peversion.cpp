#include "PeVersion.h"
#include "UninstallerRig.h"

#include <QFile>
#include <QTest>

using namespace uninstallers;

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(fixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<VersionResource> read(const QByteArray &bytes)
{
    return readVersionResource(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size()));
}

QString text(const FileVersion &v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.build).arg(v.revision);
}

} // namespace

// The fixtures are made by tests/fixtures/uninstallers/make_pe_fixtures.sh with mingw-w64's windres.
class tst_PeVersion : public QObject
{
    Q_OBJECT
private slots:
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("productVersion"); // empty: unidentifiable
        QTest::addColumn<QString>("fileVersion");

        QTest::newRow("PE32, product 2.0, file 1.9") << "hotsync_product2_file1.exe"
                                                     << "2.0.0.0"
                                                     << "1.9.0.0";
        QTest::newRow("PE32, product 1.1, file 4.0") << "hotsync_product1_file4.exe"
                                                     << "1.1.0.0"
                                                     << "4.0.0.0";
        QTest::newRow("PE32+, 3.0.2.5") << "hotsync_product3_pe32plus.exe"
                                        << "3.0.2.5"
                                        << "3.0.2.5";
        QTest::newRow("resources without a version") << "hotsync_no_version.exe" << QString() << QString();
        // Damaged copies of the 2.0 program (make_pe_fixtures.sh), judged as the system's reader judges them.
        QTest::newRow("cut: the missing tail maps as zeros") << "hotsync_product2_cut.exe"
                                                             << "2.0.0.0"
                                                             << "1.9.0.0";
        QTest::newRow("fixed information without its signature")
            << "hotsync_product2_bad_signature.exe" << QString() << QString();
        QTest::newRow("VS_VERSION_INFO longer than its resource")
            << "hotsync_product2_long_block.exe" << QString() << QString();
        QTest::newRow("section past the image's size")
            << "hotsync_product2_section_past_image.exe" << QString() << QString();
        QTest::newRow("resource section without access")
            << "hotsync_product2_unreadable_section.exe" << QString() << QString();
        QTest::newRow("unknown machine") << "hotsync_product2_unknown_machine.exe" << QString() << QString();
        QTest::newRow("not a program") << "hotsync_not_a_program.exe" << QString() << QString();
    }
    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(QString, productVersion);
        const QByteArray bytes = fixture(file);
        QVERIFY2(!bytes.isEmpty(), qPrintable(fixturePath(file)));
        const auto resource = read(bytes);
        QCOMPARE(resource.has_value(), !productVersion.isEmpty());
        if (resource) {
            QCOMPARE(text(resource->productVersion), productVersion);
            QTEST(text(resource->fileVersion), "fileVersion");
        }
    }

    // Every offset comes from the file: a file cut anywhere, or with a header byte changed, is read without
    // reading past its end (a sanitizer build shows such reads). A cut file reads as the system maps it, its
    // missing tail as zeros: exactly as the whole file with zeros in place of the missing bytes.
    void damagedFilesAreReadSafely()
    {
        const QByteArray whole = fixture(QStringLiteral("hotsync_product2_file1.exe"));
        QVERIFY(read(whole).has_value());
        for (qsizetype size = 0; size < whole.size(); ++size) {
            // A copy of just that size, so that reading past it is reading past the buffer.
            const QByteArray cut(whole.constData(), size);
            const auto resource = read(cut);
            const auto zeroed = read(cut + QByteArray(whole.size() - size, '\0'));
            if (resource) {
                QVERIFY(zeroed.has_value());
                QCOMPARE(text(resource->productVersion), text(zeroed->productVersion));
            } else if (zeroed) {
                // Only when a section's data starts past the cut (the resources' at 0x800): no program then.
                QVERIFY2(size <= 0x800, qPrintable(QString::number(size)));
            }
        }
        // Cut in the padding after the version resource: the version is all there.
        const auto shorter = read(whole.left(whole.size() - 0x100));
        QVERIFY(shorter.has_value());
        QCOMPARE(text(shorter->productVersion), QStringLiteral("2.0.0.0"));
        for (qsizetype at = 0; at < 0x400; ++at) {
            for (const char value : {'\0', '\x7f', '\xff'}) {
                QByteArray changed = whole;
                changed[at] = value;
                const auto resource = read(changed);
                if (resource)
                    QCOMPARE(text(resource->productVersion), QStringLiteral("2.0.0.0"));
            }
        }
    }

    // A program at the start of a 3 GB file: the headers name a few hundred bytes, and only those are read.
    void readsOnlyTheBytesTheHeadersName()
    {
        struct Source : ByteSource
        {
            QByteArray start;
            std::uint64_t bytesRead = 0;
            std::uint64_t size() const override { return std::uint64_t(3) << 30; }
            bool read(std::uint64_t offset, std::size_t length, unsigned char *out) override
            {
                bytesRead += length;
                for (std::size_t i = 0; i < length; ++i)
                    out[i] = offset + i < std::uint64_t(start.size()) ? uchar(start.at(qsizetype(offset + i)))
                                                                      : 0;
                return true;
            }
        } source;
        source.start = fixture(QStringLiteral("hotsync_product2_file1.exe"));
        const auto resource = readVersionResource(source);
        QVERIFY(resource.has_value());
        QCOMPARE(text(resource->productVersion), QStringLiteral("2.0.0.0"));
        QVERIFY2(source.bytesRead < 4096, qPrintable(QString::number(source.bytesRead)));
    }

    void versionResourceWithoutFixedInfoIsUnidentifiable()
    {
        QByteArray bytes = fixture(QStringLiteral("hotsync_product2_file1.exe"));
        const qsizetype signature = bytes.indexOf(QByteArray("\xbd\x04\xef\xfe", 4));
        QVERIFY(signature > 0);
        bytes[signature] = '\0';
        QVERIFY(!read(bytes).has_value());
    }
};

QTEST_GUILESS_MAIN(tst_PeVersion)
#include "tst_peversion.moc"
