// Lines that answer with random bytes (fixed seeds, many runs): the engine never reads or
// writes out of bounds (the sanitizers watch) and every run ends idle, at the latest after the
// operator has cancelled.
#include "tests/app/EngineFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace kv::test {
namespace {

// "Записать", then whatever the operator would do while the run waits for them: "Обновить"
// once, then Cancel. Returns whether the run ended idle.
bool DriveToIdle(TEngineRig& rig) {
    rig.Engine().WriteButtonClick();
    for (int action = 0; action < 6; ++action) {
        if (rig.Pump.RunUntil([&] { return rig.Idle(); }, 30000)) return true;
        const bool decided =
            rig.Engine().State() == usIdentify && rig.Controls().WriteButton.Enabled;
        if (action == 0 && decided) rig.Engine().WriteButtonClick();
        else rig.Engine().CancelButtonClick();
    }
    return rig.Idle();
}

void ExpectSettled(TEngineRig& rig) {
    EXPECT_TRUE(rig.Engine().ReceiveIdle());
    EXPECT_EQ(rig.Engine().HandlerDepth(), 0);
    EXPECT_FALSE(rig.Port().IsOpen());
}

// The simulator turns every reply from a given step on into 1..19 random bytes.
TEST(UpdateRandom, SimulatorRepliesTurnRandom) {
    struct TKind {
        int Kind;
        uint8_t Family;
        bool Direct;
    };
    const TKind kinds[] = {{0, 6, false}, {19, 40, false}, {13, 53, true}, {11, 48, true},
                           {9, 17, true}};
    const char* const adapters[] = {"Varkon2", "Varkon3", "Varkon+", "VarkonB"};
    for (const auto& kind : kinds) {
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE("kind " + std::to_string(kind.Kind) + " seed " + std::to_string(seed));
            TSimScenario scenario;
            scenario.Family = kind.Family;
            scenario.Adapter = kind.Direct ? "" : adapters[seed % 4];
            scenario.Faults = {{sfRandom, seed % 7, 0, 0, 0, 0, seed}};
            TEngineRig rig(scenario);
            rig.SetKind(kind.Kind);
            if (!kind.Direct) rig.SelectRateItem(int(seed % 5));
            rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(3 * 256 + seed));
            ASSERT_TRUE(DriveToIdle(rig));
            ExpectSettled(rig);
        }
    }
}

// A scripted line that answers every write with 0..80 random bytes, in one or two parts, at
// random moments: longer than any buffer, shorter than any reply.
TEST(UpdateRandom, ScriptedNoise) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        TEngineRig rig;
        auto noise = [&] {
            TBytes bytes(random() % 81);
            for (auto& b : bytes) b = static_cast<uint8_t>(random());
            return bytes;
        };
        rig.Script().Respond = [&](const TBytes&) {
            rig.Script().Reply(noise(), 1 + random() % 2500);
            if (random() % 3 == 0) rig.Script().Reply(noise(), 1 + random() % 2500);
        };
        // Every 7th run starts with a name the adapter table knows, to get further in.
        if (seed % 7 == 0) rig.Script().Reply({'V', 'a', 'r', 'k', 'o', 'n', '+'}, 10);
        rig.SetKind(seed % 3 == 0 ? 19 : 0);
        rig.SelectRateItem(int(seed % 5));
        rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(2 * 256));
        ASSERT_TRUE(DriveToIdle(rig));
        ExpectSettled(rig);
    }
}

}  // namespace
}  // namespace kv::test
