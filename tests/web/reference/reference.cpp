// SPDX-License-Identifier: MIT
// Evaluates angle texts as the desktop window does: each input line is an
// option number and the field's text in hexadecimal UTF-8; each output line
// is "= result" or "! " and the failure's message. The C locale gives a
// period as the separator, as in the web build.
#include <iostream>
#include <string>

#include "form/calculator_form.h"
#include "form/face.h"

namespace {

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace

int main() {
  vesk::CalculatorForm form;
  form.OnLoad();
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::size_t space = line.find(' ');
    const int k = std::stoi(line.substr(0, space));
    form.SelectOption(k);
    form.SetFieldText(k, space == std::string::npos ? "" : FromHex(line.substr(space + 1)));
    if (const auto failure = form.OnComputeClick()) {
      std::cout << "! " << vesk::face::FailureMessage(failure->kind()) << '\n';
    } else {
      std::cout << "= " << form.ResultCaption() << '\n';
    }
  }
}
