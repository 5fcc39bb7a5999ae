#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/sentences.h"
#include "protocol/writable_fields.h"
#include "sim/sim_unit.h"
#include "sim/unit_sentences.h"
#include "support/device_config_printer.h"

namespace {

// The two digits after the star are the XOR of the characters between "$" and "*". "ECAIQ,VSD"
// gives 32 in hex; 3F instead of 3E on the MID query makes it malformed.
TEST(UnitSentences, ClassifiesByChecksumAndAddress) {
    const struct {
        const char* line;
        UnitSentence kind;
    } cases[] = {
        {"$PAMC,Q,MID,0,*3E", UnitSentence::kQuery},
        {"$PAMC,Q,MID,0,*3E\r", UnitSentence::kQuery},
        {"$ECAIQ,VSD*32", UnitSentence::kQuery},
        {"$PAMC,Q,MID,0,*3e", UnitSentence::kQuery},  // lower-case digits are still the checksum
        {"$PAMC,C,MOD,1,*2B", UnitSentence::kConfig},
        {"$ECSSD,BX123,SEA STAR,010,020,03,04,0,*3F", UnitSentence::kConfig},
        {"$ECVSD,30,,63,,,0,0,0,*5D", UnitSentence::kConfig},
        {"$PAMC,R,MOD,1,*3A", UnitSentence::kOther},  // a reply, not for the unit
        {"$PAMC,Q,MID,0,*3F", UnitSentence::kMalformed},
        {"$PAMC,Q,MID,0,", UnitSentence::kMalformed},
        {"$PAMC,Q,MID,0,*3E junk", UnitSentence::kMalformed},
        {"PAMC,Q,MID,0,*3E", UnitSentence::kMalformed},
        {"$PAMC,Q,MID,0,*3", UnitSentence::kMalformed},
        {"", UnitSentence::kMalformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ClassifyLine(c.line), c.kind);
    }
}

TEST(UnitSentences, TakesEveryBuilderOutput) {
    DeviceConfig wanted = DefaultSimConfig();
    wanted.mmsi = 123456789;
    wanted.imo = 0;
    wanted.txSwitch = 1;
    wanted.tdmaMode = 1;
    wanted.groupId = 99999;
    wanted.sartNumber = 970000001;
    wanted.dimA = 511;
    wanted.shipType = 70;
    DeviceConfig stored = DefaultSimConfig();
    // `stored` is carried from one builder to the next, since a sentence holds just part of the
    // record. The records are therefore compared after the loop, where a setting lost on the way
    // shows as a difference.
    for (SentenceBuilder build : kConfigBuilders) {
        SentenceBuffer buf;
        build(wanted, buf);
        std::string line(buf);
        line.pop_back();  // the "\n"
        SCOPED_TRACE(line);
        ASSERT_EQ(ClassifyLine(line), UnitSentence::kConfig);
        EXPECT_TRUE(ApplyConfigSentence(line, stored));
    }
    EXPECT_EQ(stored, wanted);
}

TEST(UnitSentences, RefusesValuesTheUnitWouldNotTake) {
    const char* refused[] = {
        "$PAMC,C,MID,12345678A,000000000",  // not a number
        "$PAMC,C,MID,1234567890,000000000", // ten digits
        "$PAMC,C,MID,123456789",            // IMO missing
        "$PAMC,C,NET,100000,",              // group ID above 99999
        "$PAMC,C,DBG,31,1,,,,,,",           // another item
        "$PAMC,C,DBG,30,,,,,,,",            // no switch value
        "$PAMC,C,MOD,12,",                  // not one digit
        "$PAMC,C,XYZ,1,",                   // no such setting
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        // A fresh record per line keeps one line's effect out of the next check.
        DeviceConfig c = DefaultSimConfig();
        EXPECT_FALSE(ApplyConfigSentence(line, c));
        // Refusal must leave nothing half stored: "MID,123456789" has a usable MMSI, but without
        // the IMO the old MMSI has to stay.
        EXPECT_EQ(c, DefaultSimConfig());
    }
}

// The unit keeps its own limits; they must be the table's bounds: the same value for each key,
// every number a $PAMC sentence carries bounded, and the unit taking a bound we send and
// refusing one past it.
TEST(UnitSentences, LimitsAreTheWritableFieldsBounds) {
    for (const UnitLimit& limit : kUnitLimits) {
        SCOPED_TRACE(limit.key);
        const WritableField* f = FindWritableField(limit.key);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(limit.max, f->max);
    }
    for (const WritableField& f : kWritableFields) {
        if (f.kind != FieldKind::kNumber || f.reply == ReplyKind::kSsd || f.reply == ReplyKind::kVsd) continue;
        SCOPED_TRACE(f.key);
        EXPECT_NE(UnitMax(f.key), 0u) << "the unit has no limit for it";
        for (const uint32_t value : {f.max, f.max + 1}) {
            DeviceConfig wanted = DefaultSimConfig();
            f.setNumber(wanted, value);
            DeviceConfig stored = DefaultSimConfig();
            bool taken = true;
            for (SentenceBuilder build : kConfigBuilders) {
                SentenceBuffer buf;
                build(wanted, buf);
                taken = ApplyConfigSentence(std::string_view(buf).substr(0, std::strlen(buf) - 1), stored) && taken;
            }
            EXPECT_EQ(taken, value == f.max) << value;
            EXPECT_EQ(f.number(stored), value == f.max ? value : f.number(DefaultSimConfig())) << value;
        }
    }
}

TEST(UnitSentences, RepliesOnlyToQueriesItKnows) {
    const DeviceConfig c = DefaultSimConfig();
    // The checksum 44 covers the text from "P" to the last comma, that comma included.
    EXPECT_EQ(BuildReply("$PAMC,Q,VER,0,*3F", c), "$PAMC,R,VER,VMSIM010140,*44\r\n");
    EXPECT_EQ(BuildReply("$PAMC,Q,XYZ,0,*00", c), "");
    EXPECT_EQ(BuildReply("$ECAIQ,ALR*00", c), "");
    EXPECT_EQ(BuildReply("$PAMC,C,MID,0,0*00", c), "");
}

}  // namespace
