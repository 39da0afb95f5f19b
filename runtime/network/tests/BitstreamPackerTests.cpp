// The state packer: plain values, the delta rules per kind, short streams and
// both ends' state records staying identical.
#include "runtime/network/BitstreamPacker.h"

#include "platform/net/StringCoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
// One end's previous state record.
struct Record
{
    // Empty until the first pass, and an empty record stands for zeros and empty strings, so
    // neither end needs a special first packet.
    std::vector<uint8_t> state;
};

// Packs one value on the writer, carries the stream over and unpacks it on the
// reader; both records move to the new state. Returns the bits sent.
template <typename T, typename... Extra>
uint32_t Pass(Record& writer, Record& reader, T sent, T& received, bool& hasWritten, Extra... extra)
{
    qnet::BitStream stream;
    std::vector<uint8_t> writerNew, readerNew;
    // The packer compares against the previous bytes while it fills the new vector, so the old and
    // the new state must be separate buffers.
    BitstreamPacker out(stream, &writerNew, writer.state.data(), uint32_t(writer.state.size()), false);
    out.Serialize(sent, extra...);
    hasWritten = out.HasWritten();
    // The stream is carried in whole bytes: a one-bit pass arrives as a full byte with seven
    // padding bits. Sizes are therefore checked on the writer's bit count, not on the byte count.
    qnet::BitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
    BitstreamPacker back(in, &readerNew, reader.state.data(), uint32_t(reader.state.size()), true);
    back.Serialize(received, extra...);
    EXPECT_TRUE(back.IsOk());
    // The records are replaced only after both packers are done, because each was given a raw
    // pointer into the old vector.
    writer.state = writerNew;
    reader.state = readerNew;
    return stream.GetNumberOfBitsUsed();
}
} // namespace

// Plain mode has no previous state: every value is sent in full, with no change bit in front of
// it.
TEST(BitstreamPacker, PlainValuesRoundTrip)
{
    qnet::BitStream stream;
    BitstreamPacker out(stream, false);
    EXPECT_FALSE(out.HasWritten());
    bool b = true;
    char c = 'q';
    short s = -1234;
    int i = 0x12345678;
    float f = 1.5f;
    Vector3f v(1, 2, 3);
    Quaternionf q(0.5f, 0.5f, 0.5f, 0.5f);
    NetworkViewID id{3, 7, 1};
    std::string text = "named";
    out.Serialize(b);
    out.Serialize(c);
    out.Serialize(s);
    out.Serialize(i);
    out.Serialize(f);
    out.Serialize(v);
    out.Serialize(q);
    out.Serialize(id);
    out.Serialize(text);
    EXPECT_TRUE(out.HasWritten());
    // bool 1, char 8, short 16, int 32, floats 8 x 32, identifier 16, string 12 + 40
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 8 + 16 + 32 + 8 * 32 + 16 + 52);

    qnet::BitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
    BitstreamPacker back(in, true);
    // The targets start with values other than those sent, so a read that leaves its variable
    // untouched fails the comparisons below.
    bool b2 = false;
    char c2 = 0;
    short s2 = 0;
    int i2 = 0;
    float f2 = 0;
    Vector3f v2;
    Quaternionf q2(0, 0, 0, 0);
    NetworkViewID id2;
    std::string text2;
    // The 381 bits are used up by the values and the string's length, leaving no room for type
    // tags. The reads must therefore follow the order of the writes exactly.
    back.Serialize(b2);
    back.Serialize(c2);
    back.Serialize(s2);
    back.Serialize(i2);
    back.Serialize(f2);
    back.Serialize(v2);
    back.Serialize(q2);
    back.Serialize(id2);
    back.Serialize(text2);
    EXPECT_TRUE(back.IsOk());
    EXPECT_EQ(b2, b);
    EXPECT_EQ(c2, c);
    EXPECT_EQ(s2, s);
    EXPECT_EQ(i2, i);
    EXPECT_EQ(f2, f);
    EXPECT_EQ(v2, v);
    EXPECT_EQ(q2.w, q.w);
    EXPECT_EQ(id2, id);
    EXPECT_EQ(text2, text);

    // Typed values go most significant byte first.
    qnet::BitStream order;
    BitstreamPacker plain(order, false);
    int word = 0x01020304;
    plain.Serialize(word);
    EXPECT_EQ(order.GetData()[0], 1);
    EXPECT_EQ(order.GetData()[3], 4);
}

TEST(BitstreamPacker, ShortStreamsAndBadStringsClearIsOk)
{
    qnet::BitStream stream;
    BitstreamPacker out(stream, false);
    int i = 99;
    std::string text = "abcdef";
    out.Serialize(i);
    out.Serialize(text);

    // Plain: an int cut short keeps the variable; a string cut short is corrupt.
    {
        // Two bytes hold 16 of the int's 32 bits.
        qnet::BitStream cut(stream.GetData(), 2);
        BitstreamPacker back(cut, true);
        int got = 5;
        back.Serialize(got);
        EXPECT_FALSE(back.IsOk());
        EXPECT_EQ(got, 5);
    }
    {
        // Six bytes are 48 bits: the int takes 32, and the 16 left hold the string's 12-bit length
        // and only half of its first character. The int still reads well, and the string is what
        // fails.
        qnet::BitStream cut(stream.GetData(), 6);
        BitstreamPacker back(cut, true);
        int got = 0;
        std::string gotText = "x";
        back.Serialize(got);
        EXPECT_TRUE(back.IsOk());
        back.Serialize(gotText);
        EXPECT_FALSE(back.IsOk()) << "a failed string decode is a corrupt packet";
        int after = 0;
        back.Serialize(after);
        EXPECT_FALSE(back.IsOk()) << "never set again";
    }

    // Delta: the stream ends early; every value takes its previous one.
    Record writer, reader;
    bool written = false;
    int got = 0;
    // The first pass leaves 41 in both records, which gives the cut read below something to fall
    // back to.
    Pass(writer, reader, 41, got, written);
    ASSERT_EQ(got, 41);
    // With no bits at all, not even the change bit can be read. The int falls back to the recorded
    // 41. The record's four bytes are then used up, so the string falls back to empty.
    qnet::BitStream empty;
    std::vector<uint8_t> newState;
    BitstreamPacker back(empty, &newState, reader.state.data(), uint32_t(reader.state.size()), true);
    int value = 0;
    std::string str = "x";
    back.Serialize(value);
    back.Serialize(str);
    EXPECT_FALSE(back.IsOk());
    EXPECT_EQ(value, 41);
    EXPECT_EQ(str, "");

    // Delta: a changed string that fails to decode clears it too.
    qnet::BitStream bad;
    // The first bit says the string changed; the second is the top bit of its 12-bit length.
    bad.Write1();
    bad.Write1(); // a length of 2048 and nothing after it
    std::vector<uint8_t> badState;
    BitstreamPacker badRead(bad, &badState, nullptr, 0, true);
    std::string s;
    badRead.Serialize(s);
    EXPECT_FALSE(badRead.IsOk());
    EXPECT_EQ(s, "");

    // A string too long for the coder goes as empty, and the writer says so.
    std::string tooLong(4096, 'q');
    for (bool delta : {false, true})
    {
        qnet::BitStream sent;
        std::vector<uint8_t> state;
        // A null state vector selects plain mode and a non-null one delta mode, so the loop covers
        // the refusal in both.
        BitstreamPacker write(sent, delta ? &state : nullptr, nullptr, 0, false);
        write.Serialize(tooLong);
        EXPECT_FALSE(write.IsOk()) << delta;
    }
}

TEST(BitstreamPacker, DeltaRulesPerKind)
{
    // Unchanged values cost one bit, changed ones 1 + their plain size.
    {
        Record w, r;
        bool written = false;
        int got = 0;
        EXPECT_EQ(Pass(w, r, 7, got, written), 33u);
        EXPECT_TRUE(written);
        EXPECT_EQ(Pass(w, r, 7, got, written), 1u);
        EXPECT_FALSE(written);
        EXPECT_EQ(got, 7);
        // Zero is sent here because the record now holds 7; only against a missing record would it
        // count as unchanged.
        EXPECT_EQ(Pass(w, r, 0, got, written), 33u);
        EXPECT_EQ(got, 0);
        EXPECT_EQ(w.state, r.state);
    }
    {
        Record w, r;
        bool written = false;
        short gotShort = 0;
        EXPECT_EQ(Pass(w, r, short(0), gotShort, written), 1u) << "a missing record reads as zero";
        char gotChar = 0;
        // A second pair of records keeps the char from being compared with bytes that the short
        // left behind.
        Record w2, r2;
        EXPECT_EQ(Pass(w2, r2, 'z', gotChar, written), 9u);
        EXPECT_EQ(gotChar, 'z');
    }
    // Floats: drift accumulates against the last value sent.
    {
        Record w, r;
        bool written = false;
        float got = 0;
        const float maxDelta = 1e-5f;
        Pass(w, r, 1.0f, got, written, maxDelta);
        float value = 1.0f;
        int unsentPasses = 0;
        for (;;)
        {
            // Two steps drift about 8e-6, still under the limit of 1e-5; the third reaches about
            // 1.2e-5 and is sent. If the packer compared with the value of the pass before, each
            // step would look small and this loop would never end.
            value += 4e-6f;
            uint32_t bits = Pass(w, r, value, got, written, maxDelta);
            if (bits == 1)
            {
                ++unsentPasses;
                EXPECT_EQ(got, 1.0f) << "the reader keeps the last value sent";
                continue;
            }
            EXPECT_EQ(bits, 33u);
            EXPECT_EQ(got, value);
            break;
        }
        EXPECT_EQ(unsentPasses, 2);
        EXPECT_EQ(w.state, r.state);

        // A maximum delta of 0 always sends; NaN is always a change.
        Record w0, r0;
        Pass(w0, r0, 2.0f, got, written, 0.0f);
        // An equal value differs by 0, which is not below a limit of 0, so it is sent again.
        EXPECT_EQ(Pass(w0, r0, 2.0f, got, written, 0.0f), 33u);
        float nan = std::numeric_limits<float>::quiet_NaN();
        EXPECT_EQ(Pass(w0, r0, nan, got, written, 1.0f), 33u);
        EXPECT_TRUE(std::isnan(got));
        // NaN against a recorded NaN is still sent, since no comparison with NaN holds. The
        // records can be compared all the same, because they are bytes and not floats.
        EXPECT_EQ(Pass(w0, r0, nan, got, written, 1.0f), 33u);
        EXPECT_EQ(w0.state, r0.state);
    }
    // Bools: always one bit with the value; HasWritten only on a flip.
    {
        Record w, r;
        bool written = false, got = false;
        EXPECT_EQ(Pass(w, r, false, got, written), 1u);
        EXPECT_FALSE(written);
        EXPECT_EQ(Pass(w, r, true, got, written), 1u);
        EXPECT_TRUE(written);
        EXPECT_TRUE(got);
        EXPECT_EQ(Pass(w, r, true, got, written), 1u);
        EXPECT_FALSE(written);
    }
    // View identifiers compare all three words.
    {
        Record w, r;
        bool written = false;
        NetworkViewID got;
        EXPECT_EQ(Pass(w, r, NetworkViewID{0, 5, 1}, got, written), 17u);
        EXPECT_EQ(Pass(w, r, NetworkViewID{0, 5, 1}, got, written), 1u);
        // Only the first word differs from the recorded identifier, and that alone must cause a
        // send.
        EXPECT_EQ(Pass(w, r, NetworkViewID{1, 5, 1}, got, written), 17u);
        EXPECT_EQ(got, (NetworkViewID{1, 5, 1}));
    }
}

TEST(BitstreamPacker, ChangedStringIsRecordedOnceAndLaterFieldsStayAligned)
{
    Record w, r;
    // The texts cover a first value, a change of length, an unchanged string and a return to
    // empty, each starting from the record the one before left.
    for (const char* text : {"first", "second, longer", "second, longer", ""})
    {
        qnet::BitStream stream;
        std::vector<uint8_t> wNew, rNew;
        BitstreamPacker out(stream, &wNew, w.state.data(), uint32_t(w.state.size()), false);
        std::string s = text;
        int after = 12345;
        out.Serialize(s);
        // The int follows a string of varying length, so an end that steps wrongly over the old or
        // new string gets a wrong int or a different record.
        out.Serialize(after);
        qnet::BitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        BitstreamPacker back(in, &rNew, r.state.data(), uint32_t(r.state.size()), true);
        std::string gotS;
        int gotAfter = 0;
        back.Serialize(gotS);
        back.Serialize(gotAfter);
        ASSERT_TRUE(back.IsOk());
        EXPECT_EQ(gotS, text);
        EXPECT_EQ(gotAfter, 12345);
        // Four length bytes, the characters and four int bytes: "first" gives 4 + 5 + 4 = 13. The
        // unchanged string must be copied into the new record as well, or the next pass would have
        // nothing to compare with.
        EXPECT_EQ(wNew.size(), 4 + strlen(text) + 4) << "string and int, each once";
        EXPECT_EQ(wNew, rNew);
        w.state = wNew;
        r.state = rNew;
    }
    // A torn previous record (length beyond its end) reads as empty and zeros.
    std::vector<uint8_t> torn = {0xFF, 0xFF, 0, 0, 'a'};
    qnet::BitStream stream;
    std::vector<uint8_t> fresh;
    BitstreamPacker out(stream, &fresh, torn.data(), uint32_t(torn.size()), false);
    std::string s;
    int zero = 0;
    out.Serialize(s);
    out.Serialize(zero);
    // One "unchanged" bit for each value: the string matches empty and the int matches zero, so
    // the leftover byte is not taken for part of the int.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 2u);
}

TEST(BitstreamPacker, BothRecordsStayIdenticalOverRandomPasses)
{
    // The fixed seed repeats the same sequence in each run, so a failing pass number can be
    // reproduced.
    std::mt19937 random(135);
    // Each field changes in about one pass of four, which mixes sent and unsent fields within one
    // stream.
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_real_distribution<float> nudge(-0.01f, 0.01f);
    Record w, r;
    float f = 0;
    Vector3f v(0, 0, 0);
    int i = 0;
    bool b = false;
    std::string s;
    NetworkViewID id;
    for (int pass = 0; pass < 1000; ++pass)
    {
        // A nudge can be up to twice the 0.005 limit used below, so some are sent at once while
        // smaller ones are held back and add up.
        if (pick(random) == 0)
            f += nudge(random);
        if (pick(random) == 0)
            v.y += nudge(random);
        if (pick(random) == 0)
            i += 1;
        if (pick(random) == 0)
            b = !b;
        // With only five possible strings, a new draw often equals the old one and must then count
        // as unchanged.
        if (pick(random) == 0)
            s = std::to_string(random() % 5);
        if (pick(random) == 0)
            id = NetworkViewID::MakeAllocatedID(random() % 20000);
        qnet::BitStream stream;
        std::vector<uint8_t> wNew, rNew;
        BitstreamPacker out(stream, &wNew, w.state.data(), uint32_t(w.state.size()), false);
        out.Serialize(f, 0.005f);
        out.Serialize(v, 0.005f);
        out.Serialize(i);
        out.Serialize(b);
        out.Serialize(s);
        out.Serialize(id);
        qnet::BitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        BitstreamPacker back(in, &rNew, r.state.data(), uint32_t(r.state.size()), true);
        // Fresh variables in each pass mean that an unsent value can come only from the reader's
        // record, not from what the last pass left behind.
        float f2 = 0;
        Vector3f v2;
        int i2 = 0;
        bool b2 = false;
        std::string s2;
        NetworkViewID id2;
        back.Serialize(f2, 0.005f);
        back.Serialize(v2, 0.005f);
        back.Serialize(i2);
        back.Serialize(b2);
        back.Serialize(s2);
        back.Serialize(id2);
        ASSERT_TRUE(back.IsOk()) << pass;
        // Stops at the first difference, since each later pass would build on records that no
        // longer agree.
        ASSERT_EQ(wNew, rNew) << pass;
        EXPECT_EQ(i2, i);
        EXPECT_EQ(b2, b);
        EXPECT_EQ(s2, s);
        EXPECT_EQ(id2, id);
        // The float may lag behind the writer's by drift not yet sent, so it is held to the limit
        // and not to equality.
        EXPECT_LT(std::fabs(f2 - f), 0.005f);
        w.state = wNew;
        r.state = rNew;
    }
}
