#include "AskState.h"
#include "Fortune.h"
#include "PredictionLog.h"
#include "Fixture.h"
#include "Raised.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using TestSupport::Call;

namespace {

// The generator written out on its own: seed = t * 134775813 + 1 (mod 2^32),
// index = the top two bits of the seed.
int ReferenceIndex(std::uint32_t t)
{
    const auto seed = static_cast<std::uint32_t>(std::uint64_t{t} * 134775813u + 1u);
    return static_cast<int>(seed >> 30);
}

struct DrawCase {
    unsigned t;
    int index;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << "t=" << c.t << " index=" << c.index; }

class DrawAnswerTable : public testing::TestWithParam<DrawCase> {};

TEST_P(DrawAnswerTable, AnswerIsTheGeneratorsTopBitsForTheMillisecondOfTheDay)
{
    TestSupport::Fixture fixture;
    fixture.clock.SetMillisecondOfDay(GetParam().t);
    EXPECT_EQ(Fortune::DrawAnswer(), GetParam().index);
    EXPECT_EQ(Fortune::GeneratorSeed, static_cast<std::uint32_t>(GetParam().t * 134775813ull + 1));
}

INSTANTIATE_TEST_SUITE_P(Milliseconds, DrawAnswerTable,
                         testing::Values(DrawCase{0, 0}, DrawCase{7, 0}, DrawCase{8, 1}, DrawCase{15, 1},
                                         DrawCase{16, 2}, DrawCase{23, 2}, DrawCase{24, 3}, DrawCase{31, 3},
                                         DrawCase{86399999, ReferenceIndex(86399999)}));

TEST(DrawAnswer, FirstMillisecondsOfEachAnswer)
{
    TestSupport::Fixture fixture;
    std::vector<unsigned> firstOf(4, ~0u);
    for (unsigned t = 0; t < 100; ++t) {
        fixture.clock.SetMillisecondOfDay(t);
        const int index = Fortune::DrawAnswer();
        if (firstOf[static_cast<std::size_t>(index)] == ~0u)
            firstOf[static_cast<std::size_t>(index)] = t;
    }
    EXPECT_EQ(firstOf, (std::vector<unsigned>{0, 8, 16, 24}));
}

TEST(DrawAnswer, AgreesWithTheGeneratorAcrossTheDayWhateverCameBefore)
{
    TestSupport::Fixture fixture;
    for (unsigned t = 0; t < 86400000; t += 86399) {
        fixture.clock.SetMillisecondOfDay(t);
        Fortune::GeneratorSeed = t ^ 0xdeadbeefu;  // an earlier draw never matters
        ASSERT_EQ(Fortune::DrawAnswer(), ReferenceIndex(t)) << "t = " << t;
        ASSERT_EQ(Fortune::DrawAnswer(), ReferenceIndex(t)) << "same millisecond, t = " << t;
    }
}

// Records each write to the state together with what the log held then.
class RecordingState final : public AskState {
public:
    RecordingState(TestSupport::TempLogFiles& files, std::string question, std::string name, bool save)
        : files_(files), question_(std::move(question)), name_(std::move(name)), save_(save) {}

    std::vector<std::string> events;

    std::string QuestionText() const override { return question_; }
    void SetQuestionText(const std::string& text) override
    {
        question_ = text;
        events.push_back("question '" + text + "', log '" + files_.ReadLog() + "'");
    }
    std::string NameText() const override { return name_; }
    std::string AnswerText() const override { return answer_; }
    void SetAnswerText(const std::string& text) override
    {
        answer_ = text;
        events.push_back("answer '" + text + "', log '" + files_.ReadLog() + "'");
    }
    bool SaveFlag() const override { return save_; }

private:
    TestSupport::TempLogFiles& files_;
    std::string question_, name_, answer_;
    bool save_;
};

TEST(AskQuestion, ShowsTheAnswerThenSavesThenClearsTheQuestion)
{
    TestSupport::Fixture fixture;
    fixture.clock.SetMillisecondOfDay(8);
    RecordingState state(fixture.files, "Will it rain?", "Ann", true);

    Fortune::AskQuestion(state);

    const std::string record = "Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\n";
    EXPECT_EQ(state.events, (std::vector<std::string>{"answer 'Maybe', log ''", "question '', log '" + record + "'"}));
    EXPECT_EQ(state.NameText(), "Ann");
    EXPECT_TRUE(state.SaveFlag());
    EXPECT_EQ(fixture.files.OpenHandles(), 0);
}

TEST(AskQuestion, AnAnswerAlreadyShownIsNotWrittenAgain)
{
    TestSupport::Fixture fixture;
    fixture.clock.SetMillisecondOfDay(0);
    RecordingState state(fixture.files, "q", "", false);
    Fortune::AskQuestion(state);
    state.events.clear();
    state.SetQuestionText("again");
    state.events.clear();

    Fortune::AskQuestion(state);

    EXPECT_EQ(state.events, (std::vector<std::string>{"question '', log ''"}));
}

TEST(AskQuestion, SaveUntickedTouchesNoFileAndStillClearsTheQuestion)
{
    TestSupport::Fixture fixture;
    fixture.clock.SetMillisecondOfDay(24);
    PlainAskState state;
    state.question = "Will it rain?";
    state.name = "Ann";
    state.save = false;

    Fortune::AskQuestion(state);

    EXPECT_EQ(state.answer, "Try again");
    EXPECT_EQ(state.question, "");
    EXPECT_EQ(fixture.files.TotalCalls(), 0);
    EXPECT_FALSE(std::filesystem::exists(fixture.files.LogPath()));
}

TEST(AskQuestion, AFailedSaveKeepsTheAnswerShownAndTheQuestion)
{
    TestSupport::Fixture fixture;
    fixture.clock.SetMillisecondOfDay(16);
    fixture.files.FailOn(Call::Create, 1, IoError(IoCode::AccessDenied));
    PlainAskState state;
    state.question = "Will it rain?";
    state.name = "Ann";

    EXPECT_EQ(TestSupport::RaisedBy([&] { Fortune::AskQuestion(state); }),
              (TestSupport::Raised{5, "File access denied"}));
    EXPECT_EQ(state.answer, "No");
    EXPECT_EQ(state.question, "Will it rain?");
    EXPECT_EQ(state.name, "Ann");
}

TEST(AskQuestion, EmptyNameAndQuestionAreRecordedAsTheyAre)
{
    TestSupport::Fixture fixture;
    fixture.clock.SetMillisecondOfDay(0);
    PlainAskState state;

    Fortune::AskQuestion(state);

    EXPECT_EQ(fixture.files.ReadLog(), " 6/19/96 Question:  Answer: Yes\r\n");
}

}  // namespace
