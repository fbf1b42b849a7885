/*
 * Draws one of four answers from the clock and carries out the Ask command: the UTC millisecond of
 * the day goes through one generator step, and the top two bits of the result pick the answer that
 * AskQuestion shows.
 */
#include "Fortune.h"

#include "AskState.h"
#include "Platform.h"
#include "PredictionLog.h"

#include <string>

namespace Fortune {

std::uint32_t GeneratorSeed = 0;

namespace {
constexpr std::uint32_t Multiplier = 0x08088405u;  // 134775813

std::uint32_t NextSeed(std::uint32_t seed) { return seed * Multiplier + 1u; }

// The high 32 bits of seed * 4 as a 64-bit product: the seed's top two bits.
int IndexFromSeed(std::uint32_t seed)
{
    return static_cast<int>((static_cast<std::uint64_t>(seed) * AnswerTable.size()) >> 32);
}
}  // namespace

// At 8 ms past midnight the step gives 0x40442029; its top bits 01 make index 1, "Maybe".
int AnswerIndexAt(std::uint32_t millisecondOfDay) { return IndexFromSeed(NextSeed(millisecondOfDay)); }

int DrawAnswer()
{
    const Platform::UtcTimeOfDay now = Platform::CurrentClock().UtcNow();
    // At most 86,399,999, so the sum fits in 32 bits.
    GeneratorSeed = ((now.hour * 60u + now.minute) * 60u + now.second) * 1000u + now.millisecond;
    GeneratorSeed = NextSeed(GeneratorSeed);
    return IndexFromSeed(GeneratorSeed);
}

void AskQuestion(AskState& state)
{
    const std::string answer(AnswerTable[static_cast<std::size_t>(DrawAnswer())]);
    if (state.AnswerText() != answer)
        state.SetAnswerText(answer);

    if (state.SaveFlag())
        PredictionLog::AppendPrediction(state.NameText(), PredictionLog::CurrentDateText(),
                                        state.QuestionText(), answer);

    state.SetQuestionText(std::string());
}

}  // namespace Fortune
