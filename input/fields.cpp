// The field splitter (see fields.h).
#include "input/fields.h"

namespace velquor {

std::vector<std::string> splitFields(const std::string& line, char delimiter) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        if (c == delimiter) {
            // Each delimiter closes a field, even an empty one, so "A\t\tB" yields "A", "", "B".
            fields.push_back(field);
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    // Trailing text counts only when non-empty, so "A\t" yields one field and an empty line none.
    if (!field.empty()) fields.push_back(field);
    return fields;
}

}  // namespace velquor
