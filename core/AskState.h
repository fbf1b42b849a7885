#pragma once
// The four values the Ask command works on. Every write takes effect at once,
// so a value written before a failure stays written. The main window
// implements this on its controls; PlainAskState is the window-less record.

#include <string>

class AskState {
public:
    virtual ~AskState() = default;

    virtual std::string QuestionText() const = 0;
    virtual void SetQuestionText(const std::string& text) = 0;
    virtual std::string NameText() const = 0;
    virtual std::string AnswerText() const = 0;
    virtual void SetAnswerText(const std::string& text) = 0;
    virtual bool SaveFlag() const = 0;
};

struct PlainAskState final : AskState {
    std::string question;
    std::string name;
    std::string answer;
    bool save = true;

    std::string QuestionText() const override { return question; }
    void SetQuestionText(const std::string& text) override { question = text; }
    std::string NameText() const override { return name; }
    std::string AnswerText() const override { return answer; }
    void SetAnswerText(const std::string& text) override { answer = text; }
    bool SaveFlag() const override { return save; }
};
