#pragma once
// The rule a lot passes before it is saved (the lot list's before-post): a weight limit
// changed beyond the third decimal may not fall below the weight already produced, and
// the change is stamped with the database user and the server's clock. A limit that
// differs only beyond the third decimal counts as unchanged: no check and no stamp.
namespace dbaccess {
class Query;
}

namespace lots {

inline constexpr const char* pesoLimiteAbaixoDoProduzido =
    "Atenção! o Peso Limite não pode ser menor que o peso produzido!";

// Rounds to the nearest thousandth, a half going to the even thousandth.
double roundToThousandth(double value);

// Runs on the lot row being posted. A refusal shows its information box and ends the post
// with a silent abort.
void applyWeightLimitRule(dbaccess::Query& lot);

} // namespace lots
