#include "lots/WeightLimitRule.h"

#include "data/DatabaseHelpers.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"

#include <cfenv>
#include <cmath>

namespace lots {

double roundToThousandth(double value) {
    // The binary form of a decimal such as 1.0005 lies a hair off the half; the scaled
    // value is first cleaned to nine decimals so the tie is seen as a tie.
    const double scaled = std::round(value * 1000.0 * 1e9) / 1e9;
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(scaled);
    std::fesetround(previous);
    return rounded / 1000.0;
}

void applyWeightLimitRule(dbaccess::Query& lot) {
    dbaccess::Field& limite = lot.fieldByName(QStringLiteral("PESO_LIMITE_LOTE"));
    const double novo = roundToThousandth(limite.value().toReal());
    const double lido = roundToThousandth(limite.oldValue().toReal());
    if (novo == lido) return;
    const double produzido =
        roundToThousandth(lot.fieldByName(QStringLiteral("PESO_PRODUZIDO")).value().toReal());
    if (novo < produzido) {
        platform::Application::instance().messageBox(QString::fromUtf8(pesoLimiteAbaixoDoProduzido),
                                                     platform::MessageKind::Information,
                                                     platform::MessageButton::Ok);
        platform::abortSilently();
    }
    const ServerStamp carimbo = CarimboServidor();
    lot.fieldByName(QStringLiteral("USUARIO_ALTERACAO_PESO")).setValue(carimbo.usuario);
    lot.fieldByName(QStringLiteral("DATA_ALTERACAO_PESO")).setValue(carimbo.data);
}

} // namespace lots
