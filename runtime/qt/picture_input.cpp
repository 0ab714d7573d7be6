// Entries take what their picture lets them hold: a pattern through an input mask, a string up
// to its length, numbers, dates and times through a validator that admits the characters the
// picture shows. Whether the text reads as a value stays the model's decision (DEFORMAT when the
// field is left, Rejected when it does not fit), so a half-typed date can still be left.

#include <QLineEdit>
#include <QSpinBox>
#include <QValidator>
#include <algorithm>
#include <vector>

#include "runtime/core/picture.h"
#include "runtime/core/str.h"
#include "runtime/qt/convert.h"
#include "runtime/qt/gui.h"

namespace rt::qt::detail {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

class PictureValidator final : public QValidator {
  public:
    PictureValidator(QObject* parent, QString allowed, bool anyLetter)
        : QValidator(parent), allowed_(std::move(allowed)), anyLetter_(anyLetter) {}

    State validate(QString& input, int&) const override {
        for (const QChar c : input)
            if (!isDigit(c) && !allowed_.contains(c, Qt::CaseInsensitive) && !(anyLetter_ && c.isLetter()))
                return Invalid;
        return Acceptable;
    }

  private:
    QString allowed_;  // besides the digits
    bool anyLetter_;
};

// The characters besides digits that the picture shows for some values; a picture that shows a
// month's name takes any letter.
std::pair<QString, bool> shownCharacters(const std::string& picture, const std::vector<double>& samples) {
    QString allowed = QStringLiteral(" ");
    bool letters = false;
    for (double v : samples) {
        for (const QChar c : toQt(FORMAT(v, picture))) {
            if (isDigit(c) || c == QLatin1Char('#') || allowed.contains(c)) continue;
            letters = letters || c.isLetter();
            allowed += c;
        }
    }
    return {allowed, letters};
}

// The input mask of a pattern: its digit places take a digit or stay blank, everything else
// stands as it is.
QString patternMask(std::string_view pattern) {
    static const QString kMeta = QStringLiteral("AaNnXx90DdHhBb#<>![]{}\\;");
    QString mask;
    for (const QChar c : toQt(pattern)) {
        if (c == QLatin1Char('#') || c == QLatin1Char('<')) {
            mask += QLatin1Char('0');
            continue;
        }
        if (kMeta.contains(c)) mask += QLatin1Char('\\');
        mask += c;
    }
    return mask + QStringLiteral("; ");
}

// A spin box that lets a number outside its range be typed and holds it to the nearest end when
// the field is left (Qt's own refuses the keystroke that goes past the top).
class ClampingSpinBox final : public QSpinBox {
  public:
    explicit ClampingSpinBox(QWidget* parent) : QSpinBox(parent) {
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }
    QValidator::State validate(QString& text, int& pos) const override {
        const QValidator::State s = QSpinBox::validate(text, pos);
        if (s != QValidator::Invalid) return s;
        bool number = false;
        text.trimmed().toLongLong(&number);
        return number ? QValidator::Intermediate : s;
    }
    void fixup(QString& text) const override {
        bool number = false;
        const long long v = text.trimmed().toLongLong(&number);
        if (number) text = QString::number(std::clamp<long long>(v, minimum(), maximum()));
    }
};

}  // namespace

void applyPictureInput(QLineEdit* edit, std::string_view picture) {
    const std::string written = CLIP(picture);
    const std::string p = UPPER(written);
    delete edit->validator();
    edit->setValidator(nullptr);
    edit->setInputMask(QString());
    edit->setMaxLength(32767);
    if (p.size() < 2 || p[0] != '@') return;
    const int width = pictureWidth(p);
    switch (p[1]) {
        case 'P':
            // Between "@P" and the closing P, with its letters as written.
            if (width > 0)
                edit->setInputMask(patternMask(std::string_view(written).substr(2, p.find_last_of('P') - 2)));
            return;
        case 'S':
            if (width > 0) edit->setMaxLength(width);
            return;
        case 'N':
        case 'D':
        case 'T': {
            if (width <= 0) return;
            // Samples that show every part: a sign, decimals and grouping; a long month name and
            // a two-digit day; a morning and an afternoon.
            const std::vector<double> samples = p[1] == 'N'
                                                    ? std::vector<double>{-1.5, -1234.5, -1234567.25, 0.5}
                                                : p[1] == 'D' ? std::vector<double>{80000, 80240}
                                                              : std::vector<double>{360001, 5040001};
            auto [allowed, letters] = shownCharacters(p, samples);
            edit->setValidator(new PictureValidator(edit, allowed, letters));
            edit->setMaxLength(width);
            return;
        }
        default:
            return;
    }
}

QSpinBox* makeSpinBox(QWidget* parent) { return new ClampingSpinBox(parent); }

}  // namespace rt::qt::detail
