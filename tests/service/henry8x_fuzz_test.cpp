// Random and mutated byte streams through the frame reader and the message parsers, with a
// fixed seed so a failure repeats. Kept to a few seconds; also meant to run under ASan.

#include "service/henry8x_protocol.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace h = qv::service::henry8x;

namespace {

struct Outcome {
    std::vector<QString> texts;
    qsizetype discardedBytes = 0;
    bool inFrame = false;
    bool operator==(const Outcome&) const = default;
};

class Fuzzer {
public:
    explicit Fuzzer(std::uint32_t seed) : m_rng(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    QByteArray randomBytes(int maxSize)
    {
        QByteArray out(below(maxSize + 1), Qt::Uninitialized);
        for (char& c : out)
            c = static_cast<char>(below(256));
        return out;
    }

    // Texts that look like the controller's: separators, digits, a few letters and Latin-1.
    QString messageLikeText(int maxSize)
    {
        static const QString alphabet = QString::fromUtf8("0123456789]]]][++/: REONHçã\t");
        QString out;
        for (int n = below(maxSize + 1); n > 0; --n)
            out.append(alphabet.at(below(alphabet.size())));
        return out;
    }

    QByteArray validStream(std::vector<QString>& texts, int maxTextSize)
    {
        QByteArray out;
        for (int n = 1 + below(4); n > 0; --n) {
            texts.push_back(messageLikeText(maxTextSize));
            out += h::montarPacote(texts.back());
        }
        return out;
    }

    QByteArray mutated(QByteArray stream)
    {
        for (int n = 1 + below(3); n > 0 && !stream.isEmpty(); --n) {
            const qsizetype at = below(int(stream.size()));
            switch (below(5)) {
            case 0: stream[at] = static_cast<char>(stream[at] ^ (1 << below(8))); break;
            case 1: stream.insert(at, static_cast<char>(below(256))); break;
            case 2: stream.remove(at, 1); break;
            case 3: stream.truncate(at); break;
            case 4: stream.insert(at, stream.mid(below(int(stream.size())), below(8))); break;
            }
        }
        return stream;
    }

    // Feeds the stream whole or in random pieces, taking texts now and then, and checks
    // the memory bound after every piece.
    Outcome read(const QByteArray& stream, h::FrameReader::Limits limits, bool inPieces)
    {
        h::FrameReader reader(limits);
        Outcome outcome;
        qsizetype pos = 0;
        while (pos < stream.size()) {
            const qsizetype piece = inPieces ? 1 + below(int(std::min<qsizetype>(stream.size() - pos, 16)))
                                             : stream.size() - pos;
            reader.feed(QByteArrayView(stream).sliced(pos, piece));
            pos += piece;
            EXPECT_LE(reader.bufferedBytes(), limits.maxBufferedBytes);
            if (below(2) == 0)
                take(reader, outcome, limits);
        }
        take(reader, outcome, limits);
        // With every text taken, only a frame still being read may hold bytes.
        outcome.inFrame = reader.inFrame();
        if (!outcome.inFrame) {
            EXPECT_EQ(reader.bufferedBytes(), 0);
        }
        for (const auto& d : reader.takeDiscarded())
            outcome.discardedBytes += d.bytes;
        // Every byte is read into a text, dropped, or held by the frame still being read.
        qsizetype read = 0;
        for (const QString& text : outcome.texts)
            read += text.size() + h::kFrameOverhead;
        EXPECT_EQ(read + outcome.discardedBytes + reader.bufferedBytes(), stream.size());
        return outcome;
    }

private:
    static void take(h::FrameReader& reader, Outcome& outcome, const h::FrameReader::Limits& limits)
    {
        while (auto text = reader.takeText()) {
            EXPECT_LE(text->size(), limits.maxTextLength);
            outcome.texts.push_back(*text);
        }
    }

    std::mt19937 m_rng;
};

// What must hold for the text of every complete frame: it splits back into itself, and it is
// either an online request read whole (index, code, a valid time) or refused with
// MessageError, which the driver answers with the error deny; a text of another command is
// never taken for a request. Nothing else escapes.
void expectParsedOrRefused(const QString& text)
{
    const h::ReceivedMessage message = h::parseMessage(text);
    EXPECT_EQ(message.fields.join(u']'), text);
    try {
        const h::OnlineRequest request = h::parseOnlineRequest(message);
        EXPECT_EQ(message.kind, h::Command::OnlineRequest) << text.toStdString();
        EXPECT_EQ(request.index, message.index);
        EXPECT_EQ(request.code, message.fields.at(1));
        EXPECT_TRUE(request.eventTime.isValid()) << text.toStdString();
    } catch (const h::MessageError&) {
        // Answered with the error deny.
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected failure for " << text.toStdString() << ": " << e.what();
    }
}

constexpr h::FrameReader::Limits kLimits{.maxTextLength = 96, .maxBufferedBytes = 400};

}  // namespace

TEST(Henry8XFuzz, ValidStreamsReadTheSameInAnyPieces)
{
    Fuzzer fuzz(20240305);
    for (int i = 0; i < 40000; ++i) {
        std::vector<QString> texts;
        const QByteArray stream = fuzz.validStream(texts, 80);
        const Outcome outcome = fuzz.read(stream, kLimits, true);
        ASSERT_EQ(outcome.discardedBytes, 0) << stream.toHex(' ').toStdString();
        ASSERT_EQ(outcome.texts, texts) << stream.toHex(' ').toStdString();
        for (const QString& text : outcome.texts)
            expectParsedOrRefused(text);
    }
}

// The reader's verdict on any input must not depend on how the bytes were cut into reads.
TEST(Henry8XFuzz, RandomAndMutatedInputsAreBoundedAndIndependentOfPieces)
{
    Fuzzer fuzz(3050);
    for (int i = 0; i < 200000; ++i) {
        QByteArray stream;
        switch (i % 3) {
        case 0: stream = fuzz.randomBytes(64); break;
        case 1: {
            std::vector<QString> texts;
            stream = fuzz.mutated(fuzz.validStream(texts, 120));
            break;
        }
        case 2: stream = QByteArray(1, char(h::kFrameStart)) + fuzz.randomBytes(64); break;
        }
        const Outcome whole = fuzz.read(stream, kLimits, false);
        const Outcome pieces = fuzz.read(stream, kLimits, true);
        ASSERT_EQ(whole, pieces) << stream.toHex(' ').toStdString();
        for (const QString& text : whole.texts)
            expectParsedOrRefused(text);
    }
}

TEST(Henry8XFuzz, LongGarbageStreamKeepsMemoryBounded)
{
    // Declared lengths up to the protocol's maximum, so partial frames grow until the bound.
    const h::FrameReader::Limits limits{.maxTextLength = h::kMaxTextLength, .maxBufferedBytes = 400};
    Fuzzer fuzz(7);
    h::FrameReader reader(limits);
    qsizetype fed = 0;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray chunk = QByteArray(1, char(h::kFrameStart)) + fuzz.randomBytes(200);
        reader.feed(chunk);
        fed += chunk.size();
        ASSERT_LE(reader.bufferedBytes(), limits.maxBufferedBytes);
    }
    EXPECT_GT(fed, 100 * limits.maxBufferedBytes);
}

TEST(Henry8XFuzz, RandomTextsThroughTheMessageParsers)
{
    // The error deny itself always travels: its frame reads back as its text.
    h::FrameReader reader;
    reader.feed(h::montarPacote(h::onlineErrorMessage()));
    EXPECT_EQ(reader.takeText(), h::onlineErrorMessage());

    Fuzzer fuzz(11);
    for (int i = 0; i < 100000; ++i) {
        QString text = fuzz.messageLikeText(60);
        if (i % 2 == 0)
            text.prepend(i % 4 == 0 ? QStringLiteral("01+REON+000+0") : QStringLiteral("01+REON+00+0"));
        expectParsedOrRefused(text);
    }
}
