#pragma once

#include "model/contract_terms.h"
#include "json/json_value.h"

#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// The "marche" member: an object whose members are those of kContractTermFields, each a
/// finite number; a share between 0 and 1, the advance 0 or more, the recovery's start below
/// its end. Throws ProjectError naming the member.
ContractTerms read_contract_terms(const JsonValue& value);

/// The "situations" member: a list of objects, each with an optional text "date" and an
/// optional finite number "penalites" (0 when absent). Throws ProjectError naming the
/// statement from 1.
std::vector<Situation> read_situations(const JsonValue& value);

/// The "marche" member's line as the project file writes it before "rows": the terms present,
/// in kContractTermFields' order, then a comma.
void append_contract_terms(std::string& out, const ContractTerms& terms, std::string_view newline);

/// The "situations" member's lines as the project file writes them before "rows", then a comma.
void append_situations(std::string& out, const std::vector<Situation>& situations,
                       std::string_view newline);

} // namespace bordereau
