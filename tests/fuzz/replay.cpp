// Replays a harness's corpus as a plain test: every seed (LINEO_FUZZ_SEEDS) and every crash
// input kept for it (LINEO_FUZZ_CRASHES: crashes/<prefix>-*) goes through the harness, which
// aborts on a fault. The seed folder must be there and hold seeds.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

TEST(FuzzReplay, SeedsAndCrashInputs)
{
    const QDir seeds(QStringLiteral(LINEO_FUZZ_SEEDS));
    ASSERT_TRUE(seeds.exists()) << "no seed folder " << seeds.path().toStdString();
    QFileInfoList files = seeds.entryInfoList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << "no seeds in " << seeds.path().toStdString();
    files += QDir(QStringLiteral(LINEO_FUZZ_SOURCE_DIR "/crashes"))
                 .entryInfoList({QStringLiteral(LINEO_FUZZ_CRASHES "-*")}, QDir::Files);
    for (const QFileInfo &info : files) {
        SCOPED_TRACE(info.filePath().toStdString());
        QFile file(info.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), 0);
    }
}
