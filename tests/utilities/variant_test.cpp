/*
 * Exercises CVariant as a value: how setters and type changes alter its type, count and content,
 * what getters return when the type does not match, and who owns the data behind records and
 * arrays. Small values lie inline in the object, while error entries, alarm entries and arrays
 * live on the heap, so the tests switch between the two kinds in many orders. Copies must stay
 * independent of their source. Some checks encode into a CDataFrame, because that shows the stored
 * bytes without going through the getters.
 */
#include "utilities/variant.h"

#include "serial/data_frame.h"

#include "test_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using NDataHandler::CDataFrame;

namespace
{

// Looks at raw bytes, so for a whole structure any padding between its fields counts too. A size
// of 0 gives true.
bool isAllZero(const void* a_pvData, size_t a_uiSize)
{
    const quint8* pui8Data = static_cast<const quint8*>(a_pvData);
    for (size_t i = 0; i < a_uiSize; ++i)
    {
        if (pui8Data[i] != 0)
            return false;
    }
    return true;
}

// strncpy fills the rest of the array with zeros but writes no terminator when the text is as long
// as the array. The text has to be shorter than that, because the tests read it back as a C
// string.
TErrorListEntry errorEntry(quint64 a_ui64Value, const char* a_pcText)
{
    TErrorListEntry oEntry;
    oEntry.value64 = a_ui64Value;
    oEntry.value32 = 7;
    std::strncpy(oEntry.text, a_pcText, sizeof(oEntry.text));
    return oEntry;
}

// The small fields get different nonzero values, so a record that was zeroed or mixed up differs
// from this one in its encoded form. The same limit on the text length applies as in errorEntry.
TAlarmLogEntry alarmEntry(quint64 a_ui64Value, const char* a_pcText)
{
    TAlarmLogEntry oEntry;
    oEntry.value64 = a_ui64Value;
    oEntry.value8A = 1;
    oEntry.value8B = 2;
    oEntry.value16 = 3;
    std::strncpy(oEntry.text, a_pcText, sizeof(oEntry.text));
    return oEntry;
}

} // namespace

// A setter takes on its own type and, for arrays, the count of the given elements, whatever was
// held before. setType acts only when the type changes; a new array type then starts with the
// requested count, reading as zeros.
TEST(Variant, ConstructionAndTypeChanges)
{
    const CVariant oDefault;
    EXPECT_EQ(oDefault.getType(), CVariant::E_TYPE_UNKNOWN);
    EXPECT_EQ(oDefault.getCount(), 0u);

    CVariant oArray(CVariant::E_TYPE_UI32ARRAY, 5);
    EXPECT_EQ(oArray.getType(), CVariant::E_TYPE_UI32ARRAY);
    EXPECT_EQ(oArray.getCount(), 5u);
    EXPECT_EQ(oArray.getUI32Array(), QVector<quint32>(5, 0));

    // The same type: nothing happens, not even to the count.
    oArray.setUI32Array(QVector<quint32> {1, 2, 3, 4, 5});
    // The requested count of 10 is ignored because the type already matches. Code that wants
    // another length has to use resetType or set new elements.
    oArray.setType(CVariant::E_TYPE_UI32ARRAY, 10);
    EXPECT_EQ(oArray.getCount(), 5u);
    EXPECT_EQ(oArray.getUI32Array(), (QVector<quint32> {1, 2, 3, 4, 5}));
    // resetType sets the same type up anew.
    oArray.resetType(CVariant::E_TYPE_UI32ARRAY, 2);
    EXPECT_EQ(oArray.getUI32Array(), QVector<quint32>(2, 0));

    oArray.setType(CVariant::E_TYPE_UI8ARRAY, 10);
    EXPECT_EQ(oArray.getType(), CVariant::E_TYPE_UI8ARRAY);
    EXPECT_EQ(oArray.getCount(), 10u);
    EXPECT_EQ(oArray.getUI8Array(), QVector<quint8>(10, 0));

    // Going from an array to a scalar has to drop the vector and also bring the count back to 0.
    oArray.setUI32Array(QVector<quint32> {9});
    oArray.setUI8(7);
    EXPECT_EQ(oArray.getType(), CVariant::E_TYPE_UI8);
    EXPECT_EQ(oArray.getCount(), 0u);
    EXPECT_EQ(oArray.getUI8(), 7);

    CVariant oWords;
    oWords.setUI32Array(QVector<quint32> {10, 20, 30});
    EXPECT_EQ(oWords.getType(), CVariant::E_TYPE_UI32ARRAY);
    EXPECT_EQ(oWords.getCount(), 3u);
    EXPECT_EQ(oWords.getUI32Array(), (QVector<quint32> {10, 20, 30}));
    // An empty vector still sets the array type, with a count of 0; only clear, further down,
    // returns the value to the unknown type.
    oWords.setUI32Array(QVector<quint32>());
    EXPECT_EQ(oWords.getCount(), 0u);
    EXPECT_TRUE(oWords.getUI32Array().isEmpty());
    const quint16 aui16[] = {4, 5};
    oWords.setUI16Array(aui16, 2);
    EXPECT_EQ(oWords.getUI16Array(), (QVector<quint16> {4, 5}));
    oWords.setUI16Array(nullptr, 3); // no elements given: zeros
    EXPECT_EQ(oWords.getUI16Array(), QVector<quint16>(3, 0));
    // Elements taken from the value's own vector survive the copy.
    oWords.setUI16Array(QVector<quint16> {1, 2, 3});
    const QVector<quint16> oOwn = oWords.getUI16Array();
    // The source starts at the second element, so {1, 2, 3} must become {2, 3}. A setter that
    // released or resized its vector before reading the elements could lose them.
    oWords.setUI16Array(oOwn.constData() + 1, 2);
    EXPECT_EQ(oWords.getUI16Array(), (QVector<quint16> {2, 3}));

    oWords.clear();
    EXPECT_EQ(oWords.getType(), CVariant::E_TYPE_UNKNOWN);
    EXPECT_TRUE(oWords.getUI16Array().isEmpty());

    // Scalar and record setters keep a matching type and overwrite the value.
    CVariant oScalar(CVariant::E_TYPE_I64);
    oScalar.setI64(-5);
    oScalar.setI64(-6);
    EXPECT_EQ(oScalar.getI64(), -6);
    // Here the type does differ, so the setter switches from I64 to F64 and stores the new number
    // instead of converting the old one.
    oScalar.setF64(2.5);
    EXPECT_EQ(oScalar.getType(), CVariant::E_TYPE_F64);
    EXPECT_EQ(oScalar.getF64(), 2.5);
}

// One object is used throughout, so each setter also has to replace the type left by the one
// before. The numbers sit at or near the ends of their ranges: 200 would turn negative if it were
// kept as a signed byte, and 4000000000 does not fit into a signed 32-bit integer.
TEST(Variant, EveryAccessorStoresItsTypeAndValue)
{
    CVariant oValue;
    oValue.setUI8(200);
    EXPECT_EQ(oValue.getUI8(), 200);
    oValue.setI8(-100);
    EXPECT_EQ(oValue.getI8(), -100);
    oValue.setUI16(65535);
    EXPECT_EQ(oValue.getUI16(), 65535);
    oValue.setI16(-32768);
    EXPECT_EQ(oValue.getI16(), -32768);
    oValue.setUI32(4000000000u);
    EXPECT_EQ(oValue.getUI32(), 4000000000u);
    oValue.setI32(-2000000000);
    EXPECT_EQ(oValue.getI32(), -2000000000);
    oValue.setUI64(0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(oValue.getUI64(), 0xFFFFFFFFFFFFFFFFull);
    oValue.setI64(-1);
    EXPECT_EQ(oValue.getI64(), -1);
    // The floating-point values here are sums of powers of two, such as 1 + 1/4, so they are
    // stored exactly and can be compared with EXPECT_EQ.
    oValue.setF32(1.25f);
    EXPECT_EQ(oValue.getF32(), 1.25f);
    EXPECT_EQ(oValue.getType(), CVariant::E_TYPE_F32);

    TSpeedPoint oSpeed;
    oSpeed.number = 3;
    oValue.setSpeedPoint(oSpeed);
    EXPECT_EQ(oValue.getSpeedPoint().number, 3u);
    TAsoAngle oAso;
    oAso.flag = true;
    oValue.setAsoAngle(oAso);
    EXPECT_TRUE(oValue.getAsoAngle().flag);
    TTemperatureTimestamp oTemperature;
    oTemperature.timestamp = 99;
    oValue.setTemperatureTimestamp(oTemperature);
    EXPECT_EQ(oValue.getTemperatureTimestamp().timestamp, 99u);
    oValue.setDeviceId(CDeviceID(1, 2, 3));
    EXPECT_EQ(oValue.getDeviceId(), CDeviceID(1, 2, 3));
    oValue.setVersionNumber(NFirmware::CVersion(4, 5, 6, 7));
    EXPECT_EQ(oValue.getVersionNumber(), NFirmware::CVersion(4, 5, 6, 7));
    EXPECT_EQ(oValue.getType(), CVariant::E_TYPE_VERSION_NUMBER);
    // From here on the value moves from an inline record to the heap and then between arrays with
    // different element types.
    oValue.setUI64Array(QVector<quint64> {1});
    EXPECT_EQ(oValue.getUI64Array(), QVector<quint64> {1});
    oValue.setF64Array(QVector<double> {0.5});
    EXPECT_EQ(oValue.getF64Array(), QVector<double> {0.5});
    oValue.setF32Array(QVector<float> {0.25f});
    EXPECT_EQ(oValue.getF32Array(), QVector<float> {0.25f});
    EXPECT_EQ(oValue.getType(), CVariant::E_TYPE_F32ARRAY);
}

// setType keeps the inline bytes of the type before. Those bytes need not
// form a valid bool for the aso-angle flag; under UBSan a getter or the
// frame coding would stop on such a flag.
TEST(Variant, TypeChangeKeepsInlineBytesButAlwaysAValidFlag)
{
    // Between two inline types of the same size the bytes simply change their meaning: 5 as
    // unsigned reads as 5 when signed. The rows below use the same effect to plant arbitrary bytes
    // under the flag.
    CVariant oScalar;
    oScalar.setUI32(5);
    oScalar.setType(CVariant::E_TYPE_I32);
    EXPECT_EQ(oScalar.getI32(), 5);

    struct TCase
    {
        quint32 ui32Number; // lies over value16, value8 and the flag byte
        bool bFlag;
    };
    // The byte order of the host decides which byte of the number is the
    // flag byte, so both ends carry the same byte.
    const TCase aoCases[] = {
        {0xFFFFFFFFu, true},
        {0x00FFFF00u, false},
    };
    // The number 0xFFFFFFFF leaves 0xFF in the flag byte, which must become a plain true. With
    // 0x00FFFF00 the flag byte is 0 while bytes next to it are 0xFF, so a flag derived from more
    // than its own byte would wrongly be true.
    for (const TCase& roCase : aoCases)
    {
        TSpeedPoint oSpeed;
        oSpeed.value = 2.5;
        oSpeed.number = roCase.ui32Number;
        CVariant oValue;
        oValue.setSpeedPoint(oSpeed);
        oValue.setType(CVariant::E_TYPE_ASOANGLE);
        // Both records begin with a double, so 2.5 has to appear as the angle. This proves that
        // the inline bytes were kept and not cleared.
        EXPECT_EQ(oValue.getAsoAngle().angle, 2.5);
        EXPECT_EQ(oValue.getAsoAngle().flag, roCase.bFlag);
        EXPECT_TRUE(oValue.toString().endsWith(roCase.bFlag ? " 1" : " 0"));
        CDataFrame oFrame;
        oFrame.setType(0);
        oFrame.setTag(1);
        ASSERT_TRUE(oValue.encode(oFrame));
        // The length is three header bytes plus 8 + 1 + 2 + 1 for the record, which makes the flag
        // the last byte, at index 14. It must be written as 1 and not as 0xFF.
        ASSERT_EQ(oFrame.getLength(), 15u);
        EXPECT_EQ(oFrame.getData()[14], roCase.bFlag ? 1 : 0);

        // The value is an aso angle by now, so the speed point is set again to bring the raw
        // number back before resetType is tried. The flag must come out the same on both paths.
        oValue.setSpeedPoint(oSpeed);
        oValue.resetType(CVariant::E_TYPE_ASOANGLE);
        EXPECT_EQ(oValue.getAsoAngle().flag, roCase.bFlag);
    }
}

// A getter checks the type first. Otherwise a scalar getter on an array would return part of its
// heap pointer, and an array getter on a scalar would follow a number as if it were an address.
TEST(Variant, GettersOfAnotherTypeGiveZeroInsteadOfReadingThePayload)
{
    CVariant oWords;
    oWords.setUI32Array(QVector<quint32> {1, 2});
    EXPECT_EQ(oWords.getUI32(), 0u);
    EXPECT_EQ(oWords.getUI64(), 0u);
    EXPECT_TRUE(oWords.getUI8Array().isEmpty());
    EXPECT_TRUE(oWords.getF64Array().isEmpty());
    const TErrorListEntry oError = oWords.getErrorListEntry();
    EXPECT_TRUE(isAllZero(&oError, sizeof(oError)));
    EXPECT_EQ(oWords.getAlarmLogEntry().value64, 0u);

    CVariant oScalar;
    // None of the eight bytes is zero, so a getter that reinterpreted them would return something
    // other than the zeros expected below.
    oScalar.setUI64(0x1122334455667788ull);
    EXPECT_TRUE(oScalar.getUI32Array().isEmpty());
    EXPECT_EQ(oScalar.getErrorListEntry().value64, 0u);
    EXPECT_EQ(oScalar.getAlarmLogEntry().value64, 0u);
    EXPECT_EQ(oScalar.getFiringAngle().angle, 0.0);
    EXPECT_EQ(oScalar.getSpeedPoint().number, 0u);
    EXPECT_EQ(oScalar.getAsoAngle().value16, 0);
    EXPECT_EQ(oScalar.getDeviceId(), CDeviceID(0, 0, 0));
    EXPECT_EQ(oScalar.getVersionNumber(), NFirmware::CVersion(0, 0, 0, 0));
    EXPECT_EQ(oScalar.getF64(), 0.0);

    // A value without any type behaves like a mismatch: scalars read as 0 and arrays as empty.
    CVariant oNone;
    EXPECT_EQ(oNone.getUI8(), 0);
    EXPECT_TRUE(oNone.getUI8Array().isEmpty());
}

// Heap records must not start with whatever the memory held before, since encode sends the whole
// record, including text that nobody has set.
TEST(Variant, NewRecordPayloadsAreZeroed)
{
    // Fill the inline payload first, then switch to each heap record.
    for (CVariant::EType eType : {CVariant::E_TYPE_ERRORLISTENTRY, CVariant::E_TYPE_ALARMLOGENTRY})
    {
        CVariant oValue;
        // All bits are set, so inline bytes carried over into the new record would be seen as
        // nonzero.
        oValue.setUI64(0xFFFFFFFFFFFFFFFFull);
        oValue.setType(eType);
        CDataFrame oFrame;
        oFrame.setType(0);
        oFrame.setTag(1);
        ASSERT_TRUE(oValue.encode(oFrame));
        // The offset of 3 skips type and tag, and the tag is not zero.
        EXPECT_TRUE(isAllZero(oFrame.getData() + 3, oFrame.getLength() - 3));

        // The second way to get a record is the constructor, without an earlier payload. The frame
        // is used again, so encode has to replace its old payload: two error entries of 92 bytes
        // would not fit into the 100 bytes available.
        CVariant oConstructed(eType);
        ASSERT_TRUE(oConstructed.encode(oFrame));
        EXPECT_TRUE(isAllZero(oFrame.getData() + 3, oFrame.getLength() - 3));
    }
    // The temporary value is gone after this statement, so the record is copied into a local
    // before its bytes are inspected.
    const TErrorListEntry oError = CVariant(CVariant::E_TYPE_ERRORLISTENTRY).getErrorListEntry();
    EXPECT_TRUE(isAllZero(&oError.text, sizeof(oError.text)));
    EXPECT_EQ(oError.value64, 0u);
}

// Run under AddressSanitizer: a shared, leaked or twice-freed heap payload
// shows up here.
TEST(Variant, CopiesOwnTheirHeapPayloads)
{
    CVariant oError;
    oError.setErrorListEntry(errorEntry(1, "first"));
    CVariant oErrorCopy(oError);
    // Writing to the copy is what reveals sharing: with a common payload the original would now
    // read 2 and "second".
    oErrorCopy.setErrorListEntry(errorEntry(2, "second"));
    EXPECT_EQ(oError.getErrorListEntry().value64, 1u);
    EXPECT_STREQ(oError.getErrorListEntry().text, "first");
    EXPECT_STREQ(oErrorCopy.getErrorListEntry().text, "second");

    CVariant oAlarm;
    oAlarm.setAlarmLogEntry(alarmEntry(5, "alarm"));
    // The same check for assignment, here into a value that has no payload yet.
    CVariant oAlarmCopy;
    oAlarmCopy = oAlarm;
    oAlarmCopy.setAlarmLogEntry(alarmEntry(6, "other"));
    EXPECT_EQ(oAlarm.getAlarmLogEntry().value64, 5u);
    EXPECT_EQ(oAlarmCopy.getAlarmLogEntry().value64, 6u);

    CVariant oArray;
    oArray.setF64Array(QVector<double> {1.5, 2.5});
    CVariant oArrayCopy(oArray);
    // The new vector has another length, so the original must keep its count of 2 as well as its
    // elements.
    oArrayCopy.setF64Array(QVector<double> {9.0});
    EXPECT_EQ(oArray.getF64Array(), (QVector<double> {1.5, 2.5}));
    EXPECT_EQ(oArrayCopy.getF64Array(), QVector<double> {9.0});

    // A copy of an array without a vector reads as zeros too.
    const CVariant oCountOnly(CVariant::E_TYPE_UI16ARRAY, 4);
    const CVariant oCountOnlyCopy(oCountOnly);
    EXPECT_EQ(oCountOnlyCopy.getUI16Array(), QVector<quint16>(4, 0));

    // Assignment across every pair of heap-backed and inline kinds.
    std::vector<CVariant> oValues;
    oValues.push_back(oError);
    oValues.push_back(oAlarm);
    oValues.push_back(oArray);
    oValues.push_back(oCountOnly);
    oValues.push_back(CVariant(CVariant::E_TYPE_UI32));
    oValues.push_back(CVariant());
    for (const CVariant& roSource : oValues)
    {
        for (const CVariant& roTarget : oValues)
        {
            // Works on a copy so that the list keeps its original entries for the following
            // rounds. Six values give 36 pairs, among them pairs of the same type, where the old
            // payload must be replaced and not merely kept.
            CVariant oTarget(roTarget);
            oTarget = roSource;
            EXPECT_EQ(oTarget.getType(), roSource.getType());
            // The text form compares the content too, since an assignment that copied only the
            // type would pass the check before.
            EXPECT_EQ(oTarget.encodeToString(), roSource.encodeToString());
        }
    }

    // Self-assignment changes nothing.
    CVariant& roSelf = oError;
    // Source and target are one object, so an assignment that freed the old payload before copying
    // would read freed memory.
    oError = roSelf;
    EXPECT_STREQ(oError.getErrorListEntry().text, "first");

    // Switching a heap-backed value between types frees the old payload.
    CVariant oSwitching;
    // Each round goes through record, array, another record, a reset to the same type, an array
    // with a count only, an array with elements, and a scalar. From the second round on, the first
    // setter starts from an inline value, which must not be freed as if it were a pointer.
    for (int i = 0; i < 3; ++i)
    {
        oSwitching.setErrorListEntry(errorEntry(1, "x"));
        oSwitching.setUI8Array(QVector<quint8> {1, 2});
        oSwitching.setAlarmLogEntry(alarmEntry(1, "y"));
        oSwitching.resetType(CVariant::E_TYPE_ALARMLOGENTRY);
        oSwitching.setType(CVariant::E_TYPE_F32ARRAY, 3);
        oSwitching.setF32Array(QVector<float> {1.0f});
        oSwitching.setI16(1);
    }
    EXPECT_EQ(oSwitching.getI16(), 1);
}
