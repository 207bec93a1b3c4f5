#include "model/statement_members.h"

#include "model/number.h"
#include "model/price_row.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

#include <cmath>
#include <optional>

namespace bordereau {

namespace {

// The project file nests these below its top level as compact text.
JsonValue nested(const JsonValue& value) {
    return value.kind() == JsonValue::Kind::Raw ? parse_json(value.as_raw().text) : value;
}

// A number member's value when it is finite; a text, even one spelling a number, is not.
std::optional<double> finite(const JsonValue& value) {
    if (value.kind() != JsonValue::Kind::Whole && value.kind() != JsonValue::Kind::Double)
        return std::nullopt;
    try {
        const double number = read_number(value);
        if (std::isfinite(number))
            return number;
    } catch (const NumberError&) {
    }
    return std::nullopt;
}

std::string member_name(std::string_view key) {
    return "Le membre « " + std::string(kContractTermsKey) + "." + std::string(key) + " »";
}

} // namespace

ContractTerms read_contract_terms(const JsonValue& value) {
    if (!value.is_object())
        throw ProjectError("Le membre « marche » doit être un objet (retenue_garantie, "
                           "plafond_retenue, avance, avance_debut, avance_fin).");
    ContractTerms terms;
    const JsonValue object = nested(value);
    for (const JsonMember& member : object.as_object()) {
        const ContractTermField* field = nullptr;
        for (const ContractTermField& known : kContractTermFields)
            if (member.key == known.key)
                field = &known;
        if (field == nullptr)
            throw ProjectError(member_name(member.key) +
                               " est inconnu (retenue_garantie, plafond_retenue, avance, "
                               "avance_debut, avance_fin).");
        const std::optional<double> number = finite(member.value);
        if (!number)
            throw ProjectError(member_name(field->key) + " doit être un nombre fini.");
        if (field->share && (*number < 0.0 || *number > 1.0))
            throw ProjectError(member_name(field->key) + " vaut " +
                               quoted_in_message(member.value) +
                               " : une part entre 0 et 1 est attendue (0.10 pour 10 %).");
        if (!field->share && *number < 0.0)
            throw ProjectError(member_name(field->key) + " vaut " +
                               quoted_in_message(member.value) +
                               " : un montant positif ou nul est attendu.");
        terms.*field->value = *number;
    }
    if (terms.avance_debut.value_or(0.0) >= terms.avance_fin.value_or(kAdvanceEndDefault))
        throw ProjectError("Le remboursement de l'avance (membre « marche ») doit commencer "
                           "(avance_debut) avant d'être achevé (avance_fin).");
    return terms;
}

std::vector<Situation> read_situations(const JsonValue& value) {
    if (!value.is_array())
        throw ProjectError("Le membre « situations » doit être une liste de situations "
                           "({\"date\": texte, \"penalites\": nombre}).");
    std::vector<Situation> situations;
    const JsonValue list = nested(value);
    for (const JsonValue& element : list.as_array()) {
        const std::string where =
            "Le membre « situations », situation " + std::to_string(situations.size() + 1) + " : ";
        if (!element.is_object())
            throw ProjectError(where + "objet attendu ({\"date\": texte, \"penalites\": nombre}).");
        Situation situation;
        const JsonValue object = nested(element);
        for (const JsonMember& member : object.as_object()) {
            if (member.key == kSituationDateKey) {
                if (!member.value.is_text())
                    throw ProjectError(where + "« date » doit être un texte (\"31/01/2027\").");
                situation.date = member.value.as_text();
            } else if (member.key == kSituationPenaltiesKey) {
                const std::optional<double> number = finite(member.value);
                if (!number)
                    throw ProjectError(where + "« penalites » doit être un nombre fini.");
                situation.penalites = *number;
            } else {
                throw ProjectError(where + "le membre « " + member.key +
                                   " » est inconnu (date, penalites).");
            }
        }
        situations.push_back(std::move(situation));
    }
    return situations;
}

void append_contract_terms(std::string& out, const ContractTerms& terms, std::string_view newline) {
    append_member_start(out, kContractTermsKey, newline, 1);
    out += '{';
    const char* separator = "";
    for (const ContractTermField& field : kContractTermFields) {
        const std::optional<double>& term = terms.*field.value;
        if (!term)
            continue;
        out += separator;
        append_member_start(out, field.key, newline, 2);
        append_json_double(out, *term);
        separator = ",";
    }
    if (*separator != '\0') {
        out += newline;
        out += "  ";
    }
    out += "},";
}

void append_situations(std::string& out, const std::vector<Situation>& situations,
                       std::string_view newline) {
    append_member_start(out, kSituationsKey, newline, 1);
    out += '[';
    const char* separator = "";
    for (const Situation& situation : situations) {
        out += separator;
        out += newline;
        out += "    {";
        append_member_start(out, kSituationDateKey, newline, 3);
        append_json_string(out, situation.date);
        out += ',';
        append_member_start(out, kSituationPenaltiesKey, newline, 3);
        append_json_double(out, situation.penalites);
        out += newline;
        out += "    }";
        separator = ",";
    }
    if (!situations.empty()) {
        out += newline;
        out += "  ";
    }
    out += "],";
}

} // namespace bordereau
