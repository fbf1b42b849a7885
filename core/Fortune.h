#pragma once
// The Ask command and the answer draw.
//
// Contract:
//  - DrawAnswer() is a pure function of the UTC millisecond of the day at which
//    it runs: it reseeds GeneratorSeed from the clock before every draw, so
//    earlier draws never influence an answer.
//  - AskQuestion() shows the answer, appends the prediction to the log when the
//    save flag is set, then clears the question. A failing append stops it
//    there: the answer stays shown and the question stays, and the IoError
//    leaves the function untouched.
// Not done here: no input is validated or trimmed, and nothing is caught,
// retried or logged.

#include <array>
#include <cstdint>
#include <string_view>

class AskState;

namespace Fortune {

inline constexpr std::array<std::string_view, 4> AnswerTable{"Yes", "Maybe", "No", "Try again"};

// Process-wide; overwritten from the clock by every draw.
extern std::uint32_t GeneratorSeed;

// The answer index (0..3) that the generator gives for t milliseconds past
// UTC midnight.
int AnswerIndexAt(std::uint32_t millisecondOfDay);

int DrawAnswer();
void AskQuestion(AskState& state);

}  // namespace Fortune
