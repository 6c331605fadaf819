// Deterministic demo data in Portuguese: the same options give the same rows. Loaded
// with raw prepared inserts in one transaction, secondary indexes and the change feed's
// rules built afterwards.
#include "BitmapLogo.h"
#include "HostDatabase.h"
#include "HostSchema.h"
#include "SqliteRaw.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <vector>

namespace hostdb::detail {

namespace {

// splitmix64: small, fast and the same on every platform and library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state advances by a fixed step before it is mixed, so a seed of 0 works too; the
    // arithmetic is unsigned and wraps by definition.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing, so such a call does not
    // move the sequence on.
    int below(int n) { return n <= 1 ? 0 : int(next() % std::uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

// The codes must run from 1 without gaps, because lots() uses them as vector indexes; the weights
// add up to 100, the range pickCompany() draws from.
struct Company {
    int code;
    const char* name;
    int weight; // share of the lots, in percent
    bool logo;
};

const Company companies[] = {
    {1, "Frigorífico Tarvo Ltda.", 50, true},
    {2, "Tarvo Alimentos do Sul S.A.", 25, true},
    {3, "Frigorífico São João do Oeste Ltda.", 15, false},
    {4, "Indústria de Carnes Boa Vista Ltda.", 10, false},
};

struct Permission {
    const char* user;
    int company;
};

const Permission permissions[] = {
    {"TARVO", 1},      {"TARVO", 2},      {"TARVO", 3},    {"TARVO", 4},    {"SUPERVISOR", 1},
    {"SUPERVISOR", 2}, {"SUPERVISOR", 3}, {"OPERADOR", 1}, {"OPERADOR", 2},
};

struct ColdRoom {
    const char* code;
    const char* description;
};

const ColdRoom coldRooms[] = {
    {"C01", "Câmara de resfriamento 1"},
    {"C02", "Câmara de resfriamento 2"},
    {"EST", "Estocagem de congelados"},
    {"EXP", "Antecâmara de expedição"},
};

// A destination's position in the table is its index in Order::destination, and its
// ID_DESTINO_ABATE is that index plus one.
struct Destination {
    const char* description;
    int format; // 0: no format code (null)
    bool sampling;
    int first, random, last, boxes;
};

// Format codes 1, 2, 3 and 9 have their own lot-number layouts; 9 is longer than 40.
const Destination destinations[] = {
    {"Mercado interno", 0, false, 0, 0, 0, 0},
    {"União Europeia", 1, true, 1, 1, 1, 3},
    {"China", 2, true, 1, 0, 1, 2},
    {"Rússia", 3, false, 0, 0, 0, 0},
    {"Chile", 0, true, 0, 1, 0, 1},
    {"Arábia Saudita (Halal)", 9, true, 1, 1, 0, 2},
};

// A product's position in the table plus one is its SEQUENCIAL_PRODUTO, so reordering the entries
// renumbers the products.
struct Product {
    const char* description;
    bool preWeighing;
};

const Product products[] = {
    {"Picanha bovina resfriada", true},
    {"Contrafilé bovino resfriado", true},
    {"Alcatra completa resfriada", true},
    {"Fraldinha bovina resfriada", true},
    {"Maminha bovina resfriada", true},
    {"Cupim bovino congelado", false},
    {"Costela bovina em tiras", true},
    {"Acém bovino congelado", true},
    {"Patinho bovino resfriado", true},
    {"Coxão mole bovino", true},
    {"Coxão duro bovino", false},
    {"Lagarto bovino resfriado", true},
    {"Músculo dianteiro congelado", true},
    {"Filé mignon sem cordão", true},
    {"Paleta bovina resfriada", true},
    {"Peito bovino congelado", false},
    {"Miolo da alcatra", true},
    {"Capa de filé", true},
    {"Ponta de agulha", true},
    {"Fígado bovino congelado", false},
};
constexpr int productCount = int(std::size(products));
constexpr int destinationCount = int(std::size(destinations));

const char* const operations[] = {"Desossa traseiro", "Desossa dianteiro", "Cortes especiais", "Exportação",
                                  "Porcionados"};

// The two vectors run in parallel: destination[k] belongs to products[k].
struct Order {
    int id = 0;
    int company = 0;
    std::vector<int> products;    // sequencial of each item
    std::vector<int> destination; // destination index per item (via its sales order)
};

double dayOf(const QDate& date) {
    return dayCount(date.year(), date.month(), date.day());
}

// Weights are summed as whole grams and divided only here, so a lot's total carries no accumulated
// rounding error: 15234 becomes 15.234.
double roundGrams(std::int64_t grams) {
    return double(grams) / 1000.0;
}

// Writes all the demo rows from a single random sequence. The order of the draws is part of the
// result: a draw added, removed or moved changes the rows that follow it.
class Loader {
public:
    Loader(sqlite3* db, const DemoOptions& options) : db_(db), options_(options), random_(options.seed) {}

    // fixedRows() must come first: it sets salesOrders_, from which newOrder() draws. It takes no
    // random numbers itself.
    void run() {
        fixedRows();
        lots();
    }

private:
    void fixedRows() {
        raw::Statement empresa(
            db_, "INSERT INTO TARVO_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (?, ?, ?)");
        for (const Company& c : companies) {
            empresa.bind(1, c.code).bind(2, QString::fromUtf8(c.name));
            // The company code doubles as the logo variant: 1 is odd and gets the blue banner, 2
            // the red one. NULL is bound explicitly, so a row never depends on what the previous
            // one bound.
            c.logo ? empresa.bindBlob(3, logoBitmap(c.code)) : empresa.bindNull(3);
            empresa.run();
        }
        raw::Statement permitted(
            db_, "INSERT INTO TARVO__USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?, ?)");
        for (const Permission& p : permissions)
            permitted.bind(1, p.user).bind(2, p.company).run();
        raw::Statement rights(db_, "INSERT INTO TARVO__DIREITO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, "
                                   "NO_DELETE) VALUES (?, ?, ?, ?)");
        rights.bind(1, demoUserOperator).bind(2, 1).bind(3, 1).bind(4, 1).run();
        rights.bind(1, demoUserSupervisor).bind(2, 0).bind(3, 0).bind(4, 0).run();

        raw::Statement camara(
            db_, "INSERT INTO TARVO_MAT__CAMARA (ID_CAMARA, CODIGO_CAMARA, DESCRICAO) VALUES (?, ?, ?)");
        int id = 0;
        for (const ColdRoom& c : coldRooms)
            camara.bind(1, ++id).bind(2, c.code).bind(3, QString::fromUtf8(c.description)).run();
        raw::Statement endereco(db_,
                                "INSERT INTO TARVO_MAT__ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO, "
                                "BUSCA, DESCRICAO, ID_CAMARA) VALUES (?, ?, ?, ?)");
        // Each street has 12 positions: 4 buildings of 3 levels. For i = 17 the street is 17 / 12
        // + 1 = 2, the building 5 / 3 + 1 = 2 and the level 17 % 3 + 1 = 3, which gives
        // R02-P02-N3. Street n lies in cold room n, so 48 positions need exactly the four rooms
        // above.
        for (int i = 0; i < positionCount; ++i) {
            const int street = i / 12 + 1, building = i % 12 / 3 + 1, level = i % 3 + 1;
            endereco.bind(1, i + 1)
                .bind(2, QStringLiteral("R%1-P%2-N%3")
                             .arg(street, 2, 10, QLatin1Char('0'))
                             .arg(building, 2, 10, QLatin1Char('0'))
                             .arg(level))
                .bind(3, QStringLiteral("Rua %1, prédio %2, nível %3").arg(street).arg(building).arg(level))
                .bind(4, i / 12 + 1)
                .run();
        }
        raw::Statement destino(db_, "INSERT INTO TARVO_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, DESCRICAO, "
                                    "FORMATACAO_LOTE, UTILIZA_COLETA_LOTE, "
                                    "COLETA_PRIMEIRA_CAIXA_LOTE, COLETA_ALEATORIA_CAIXA_LOTE, "
                                    "COLETA_ULTIMA_CAIXA_LOTE, QTDE_CAIXA_COLETA_LOTE) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        id = 0;
        for (const Destination& d : destinations) {
            destino.bind(1, ++id).bind(2, QString::fromUtf8(d.description));
            d.format ? destino.bind(3, d.format) : destino.bindNull(3);
            destino.bind(4, d.sampling ? 1 : 0)
                .bind(5, d.first)
                .bind(6, d.random)
                .bind(7, d.last)
                .bind(8, d.boxes)
                .run();
        }
        raw::Statement produto(db_, "INSERT INTO TARVO_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, "
                                    "DESCRICAO, UTILIZA_PRE_PESAGEM) VALUES (?, ?, ?, ?)");
        id = 0;
        for (const Product& p : products) {
            ++id;
            produto.bind(1, id)
                .bind(2, QString::number(1000 + id * 7))
                .bind(3, QString::fromUtf8(p.description))
                .bind(4, p.preWeighing ? 1 : 0)
                .run();
        }
        // Sales orders cycle over the destinations.
        raw::Statement venda(
            db_, "INSERT INTO TARVO_VEN__ORDEM_VENDA (ID_ORDEM_VENDA, ID_DESTINO_ABATE) VALUES (?, ?)");
        // At least two sales orders per destination. newOrder() derives the destination again from
        // the same cycle, so both must use the same modulus: index 8 is order 50009 with 8 % 6 =
        // 2, the third destination.
        salesOrders_ = std::max(2 * destinationCount, options_.lots / 20);
        for (int i = 0; i < salesOrders_; ++i)
            venda.bind(1, 50001 + i).bind(2, i % destinationCount + 1).run();
    }

    // Walks the weights, subtracting those passed. A draw of 80 becomes 30 after company 1 and 5
    // after company 2, which is below 15 and picks company 3. The last return is reached only if
    // the weights add up to less than 100.
    int pickCompany() {
        int r = random_.below(100);
        for (const Company& c : companies) {
            if (r < c.weight) return c.code;
            r -= c.weight;
        }
        return companies[0].code;
    }

    // Writes a production order with its items and keeps it in orders_. lots() must have set
    // ordem_ and item_ before. The returned reference lasts only until the next order is appended,
    // so lots() remembers indexes instead.
    Order& newOrder(int company, double date) {
        Order order;
        order.id = 1001 + int(orders_.size());
        order.company = company;
        const int items = 4 + random_.below(3);
        // A product already on the order is drawn again, which keeps the 4 to 6 items distinct.
        // The loop ends because there are more products than items.
        while (int(order.products.size()) < items) {
            const int product = 1 + random_.below(productCount);
            if (std::find(order.products.begin(), order.products.end(), product) == order.products.end())
                order.products.push_back(product);
        }
        const int opIndex = random_.below(int(std::size(operations)));
        ordem_->bind(1, order.id)
            .bind(2, date)
            .bind(3, QStringLiteral("OP %1 - %2").arg(order.id).arg(QString::fromUtf8(operations[opIndex])))
            .bind(4, company)
            .run();
        for (int product : order.products) {
            // The destination is kept beside the item, so lots() can look up its sampling rules
            // without a query.
            const int sales = random_.below(salesOrders_);
            order.destination.push_back(sales % destinationCount);
            item_->bind(1, order.id).bind(2, product).bind(3, 50001 + sales).run();
        }
        orders_.push_back(std::move(order));
        return orders_.back();
    }

    void lots() {
        raw::Statement ordem(db_, "INSERT INTO TARVO_PCP__TABELA_PCP (ID_TABELA_PCP, DATA_PROGRAMACAO, "
                                  "DESCRICAO, CODIGO_EMPRESA) VALUES (?, ?, ?, ?)");
        raw::Statement item(db_, "INSERT INTO TARVO_PCP__ITEM_TABELA_PCP (ID_TABELA_PCP, SEQUENCIAL_PRODUTO, "
                                 "ID_ORDEM_VENDA) VALUES (?, ?, ?)");
        raw::Statement lote(db_, "INSERT INTO TARVO_PCP__LOTE_SEPARACAO (ID_LOTE_SEPARACAO, CODIGO_EMPRESA, "
                                 "SEQUENCIAL_PRODUTO, DATA_LOTE, "
                                 "SEQUENCIA_LOTE, PESO_LIMITE_LOTE, PESO_PRODUZIDO, TOTAL_AMOSTRAS, "
                                 "SITUACAO, USUARIO_ALTERACAO_PESO, "
                                 "DATA_ALTERACAO_PESO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        raw::Statement pre(
            db_, "INSERT INTO TARVO_PCP__PRE_ETIQUETA (ID_PRE_ETIQUETA, ID_LOTE_SEPARACAO, ID_TABELA_PCP, "
                 "SEQUENCIAL_PRODUTO, "
                 "SEQUENCIA_ETIQUETA, ULTIMA_ETIQUETA_LOTE, DATA_CRIACAO, USUARIO_CRIACAO, PESO_LIQUIDO, "
                 "PECAS, AMOSTRA, "
                 "AMOSTRA_AUTOMATICA, DATA_SEPARACAO_AMOSTRA, USER_SEPARACAO_AMOSTRA, AMOSTRA_SETADA_ENC_OP, "
                 "DATA_COLETA_AMOSTRA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        raw::Statement caixa(db_, "INSERT INTO TARVO_PCP__LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, "
                                  "ID_ENDERECO_ALMOXARIFADO) VALUES (?, ?, ?)");
        raw::Statement producao(db_, "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA (ID_PRODUCAO_AUTOMATICA, "
                                     "ID_PRE_ETIQUETA, ID_LOTE_ENTRADA) VALUES (?, ?, ?)");
        // newOrder() writes through these pointers to local statements, which are prepared once
        // for the whole load.
        ordem_ = &ordem;
        item_ = &item;

        const int lotCount = std::max(0, options_.lots);
        // The history covers 30 days, and more only when there would be over 150 lots a day. With
        // 3000 lots it is 30 days, 100 lots for today and 2900 spread over the days before.
        const int days = std::max(30, lotCount / 150);
        const int todayCount = std::min(lotCount, std::max(6, lotCount / days));
        const int olderCount = lotCount - todayCount;
        const double today = dayOf(options_.baseDate);
        const int average = std::max(1, options_.preLabelsPerLot);

        // Indexed by company code, so slot 0 stays unused. An order index of -1 means that the
        // company has no such order yet.
        std::vector<int> sequence(std::size(companies) + 1, 0);
        std::vector<int> currentOrder(std::size(companies) + 1, -1);
        std::vector<int> previousOrder(std::size(companies) + 1, -1);
        std::vector<int> lotsOnOrder(std::size(companies) + 1, 0);
        std::int64_t preId = 0, boxId = 0, productionId = 0;

        for (int i = 0; i < lotCount; ++i) {
            // Reports the number of lots finished so far, before the next one starts; three lots
            // give calls with 1 and 2, and none for the total.
            if (options_.onLotWritten && i > 0) options_.onLotWritten(i);
            // The last todayCount lots are today's. The older ones spread evenly from today - days
            // to yesterday, so dates never decrease as lot ids grow.
            const bool isToday = i >= olderCount;
            const double date =
                isToday ? today : today - days + std::floor(double(i) * days / std::max(1, olderCount));
            // Some lots carry a time of day, a few of them late in the evening.
            double lotTime = date;
            // The hour is 8, 11, 14, 17 or 20, always at a quarter past: i = 24 gives 24 % 5 * 3 =
            // 12, hence 20:15.
            if (i % 7 == 3) lotTime = date + (8 + i % 5 * 3) / 24.0 + 0.25 / 24.0;
            const int company = pickCompany();
            const int c = company;

            // A company's production order serves about eight of its lots.
            if (currentOrder[c] < 0 || lotsOnOrder[c] >= 8) {
                // The old index is saved before it is replaced. For a company's first order this
                // stores -1, which keeps split off until there is a second one.
                previousOrder[c] = currentOrder[c];
                newOrder(company, date);
                currentOrder[c] = int(orders_.size()) - 1;
                lotsOnOrder[c] = 0;
            }
            ++lotsOnOrder[c];
            // This reference stays valid for the whole iteration, since newOrder() can make
            // orders_ reallocate only above this line.
            const Order& order = orders_[std::size_t(currentOrder[c])];

            // The lot's product is one of the order's items, except now and then (no path
            // to a destination: no format code); rarely one weighed without pre-labels.
            int product;
            int destination = -1;
            if (i % 23 == 7) {
                // Starts at the product after the order's first item and steps on, wrapping from
                // 20 to 1, until it finds one that is not on the order.
                product = 1 + (order.products.front() % productCount);
                while (std::find(order.products.begin(), order.products.end(), product) !=
                       order.products.end())
                    product = 1 + product % productCount;
            } else {
                const int k = random_.below(int(order.products.size()));
                product = order.products[std::size_t(k)];
                destination = order.destination[std::size_t(k)];
            }

            char state;
            // Today's lots repeat a pattern of six: A, F, I, A, A, A. With six lots or more, today
            // therefore shows every state; the fourth of each six gets no pre-labels.
            if (isToday) {
                const int k = (i - olderCount) % 6;
                state = k == 1 ? 'F' : k == 2 ? 'I' : 'A';
            } else {
                const int r = random_.below(100);
                state = r < 75 ? 'F' : r < 90 ? 'I' : 'A';
            }

            int count;
            // Only lots in state A can be empty. Otherwise the count lies between 1 and 2 *
            // average - 1, so its mean is the requested average: 40 gives 1 to 79.
            if (state == 'A' && (isToday ? (i - olderCount) % 6 == 3 : i % 6 == 0))
                count = 0;
            else if (i % 41 == 5)
                count = 1;
            else
                count = 1 + random_.below(2 * average - 1);

            // The index is tested first because -1 stands for no destination.
            const bool sampling = destination >= 0 && destinations[destination].sampling;
            const bool legacy = i % 13 == 4; // rows from before the sample flags were filled
            // On a split lot the second half of the pre-labels names the company's previous order:
            // with five labels, 3 to 5 do.
            const bool split = i % 10 == 3 && previousOrder[c] >= 0;
            const int randomSample = 1 + random_.below(std::max(1, count));
            // -1 matches no label, as k starts at 1.
            const int closingSample = state == 'I' && sampling ? 1 + random_.below(std::max(1, count)) : -1;
            const int lotId = i + 1;

            std::int64_t grams = 0;
            int samples = 0;
            for (int k = 1; k <= count; ++k) {
                const std::int64_t id = ++preId;
                const int orderId =
                    split && k > count / 2 ? orders_[std::size_t(previousOrder[c])].id : order.id;
                // Labels are 150 seconds apart plus up to 59 random seconds, so their times rise
                // with k. Lots without a time of day start at 06:00, the first label falling
                // between 06:02:30 and 06:03:29. A lot timed 20:15 passes midnight from its 90th
                // label on.
                const double created = lotTime + (i % 7 == 3 ? 0.0 : 6.0 / 24.0) + k * 150.0 / 86400.0 +
                                       random_.below(60) / 86400.0;
                const int who = random_.below(10);
                const char* user = who < 7 ? demoUserOperator : who < 9 ? demoUserSupervisor : demoUserAdmin;
                // 15.000 to 34.999 after the division by 1000.
                const std::int64_t weight = 15000 + random_.below(20000);
                grams += weight;
                const bool last = state != 'A' && k == count;

                // Parameters 1 to 10 are bound here and 11 to 16 in the branches below; every path
                // must bind them all, because the statement is reused for each label.
                pre.bind(1, id)
                    .bind(2, lotId)
                    .bind(3, orderId)
                    .bind(4, product)
                    .bind(5, k)
                    .bind(6, last ? 1 : 0)
                    .bind(7, created)
                    .bind(8, user)
                    .bind(9, roundGrams(weight))
                    .bind(10, 1 + random_.below(12));

                // These cases may fall on the same label, which then counts as one sample: a lot
                // with a single label has at most one.
                const bool automatic =
                    sampling && (k == 1 || last || k == randomSample || k == closingSample);
                // The draw is made only when the label is no automatic sample. It also applies to
                // lots whose destination does not ask for sampling.
                const bool byHand = !automatic && random_.chance(4);
                if (automatic || byHand) {
                    ++samples;
                    pre.bind(11, "S").bind(12, automatic ? 1 : 0);
                    if (byHand) {
                        // 10 to 129 minutes after creation. C++17 evaluates chained calls from
                        // left to right, so the minutes are drawn before the user, which keeps the
                        // data repeatable.
                        pre.bind(13, created + (10 + random_.below(120)) / 1440.0)
                            .bind(14, random_.chance(50) ? demoUserSupervisor : demoUserAdmin);
                    } else {
                        pre.bindNull(13).bindNull(14);
                    }
                    pre.bind(15, k == closingSample ? 1 : 0);
                    if (state == 'F' || (state == 'I' && k % 2 == 0))
                        pre.bind(16, created + 1.0 / 24.0);
                    else
                        pre.bindNull(16);
                } else {
                    // The legacy NULLs touch only labels that are not samples, so the sample count
                    // of such a lot still agrees with its flags.
                    legacy ? pre.bindNull(11) : pre.bind(11, "N");
                    legacy || k % 5 == 0 ? pre.bindNull(12) : pre.bind(12, 0);
                    pre.bindNull(13).bindNull(14);
                    legacy ? pre.bindNull(15) : pre.bind(15, 0);
                    pre.bindNull(16);
                }
                pre.run();

                // Pre-labels become boxes through automatic production; the newest of an
                // open lot are not boxed yet, and a few never were.
                const bool produced = state == 'A' ? k <= count - 2 : !random_.chance(3);
                // In state A the last two labels stay unproduced: of five, 1 to 3 get a row. In
                // the other states about 3 percent are left out.
                if (produced) {
                    ++productionId;
                    producao.bind(1, productionId).bind(2, id);
                    // About 8 percent of the production rows have no box. Where there is one, its
                    // row is written before the production row that refers to it.
                    if (random_.chance(92)) {
                        ++boxId;
                        caixa.bind(1, boxId).bind(2, 500000000 + boxId);
                        random_.chance(85) ? caixa.bind(3, 1 + random_.below(positionCount))
                                           : caixa.bindNull(3);
                        caixa.run();
                        producao.bind(3, boxId);
                    } else {
                        producao.bindNull(3);
                    }
                    producao.run();
                }
            }

            const double produced = roundGrams(grams);
            double limit;
            if (state == 'F')
                limit = count ? std::floor(produced / 50.0) * 50.0 : 500.0;
            else if (state == 'A')
                limit = std::ceil(produced / 100.0) * 100.0 + 100.0 * (1 + random_.below(5));
            else
                limit =
                    i % 2 ? std::floor(produced / 50.0) * 50.0 : std::ceil(produced / 100.0) * 100.0 + 100.0;
            // The lot is written after its labels because its weight and sample total are known
            // only now. SEQUENCIA_LOTE counts per company from 1 over the whole load and does not
            // restart each day.
            lote.bind(1, lotId)
                .bind(2, company)
                .bind(3, product)
                .bind(4, lotTime)
                .bind(5, ++sequence[c])
                .bind(6, limit)
                .bind(7, produced)
                .bind(8, samples)
                .bind(9, state == 'A'   ? "A"
                         : state == 'F' ? "F"
                                        : "I");
            if (i % 9 == 2)
                lote.bind(10, demoUserSupervisor).bind(11, date + 14.0 / 24.0);
            else
                lote.bindNull(10).bindNull(11);
            lote.run();
        }
        // The statements end with this method, so the pointers must not outlive it.
        ordem_ = nullptr;
        item_ = nullptr;
    }

    // Shared by fixedRows(), which creates the positions, and lots(), which places boxes in 1 to
    // 48.
    static constexpr int positionCount = 48;
    sqlite3* db_;
    // Held by reference: the options must outlive the loader.
    const DemoOptions& options_;
    Random random_;
    int salesOrders_ = 0;
    std::vector<Order> orders_;
    raw::Statement* ordem_ = nullptr;
    raw::Statement* item_ = nullptr;
};

// Returns the first column of the first row, or an empty string without one. Setting journal_mode
// also answers with the resulting mode, so this serves for reading and for changing it.
QString pragmaText(sqlite3* db, const char* sql) {
    raw::Statement st(db, sql);
    return st.step() ? st.columnText(0) : QString();
}

} // namespace

// Must run outside a transaction, since SQLite does not change the journal mode within one. An
// in-memory database reports "memory" and cannot use WAL, so its journal mode is left alone. With
// the journal off SQLite cannot roll back: a file whose load failed has to be discarded, as
// createDemoDatabase does with its partial file.
void loadDemoRows(sqlite3* db, const DemoOptions& options) {
    const bool inMemory =
        pragmaText(db, "PRAGMA journal_mode").compare(QLatin1String("memory"), Qt::CaseInsensitive) == 0;
    // Bulk settings: no rollback journal, no syncs, a large page cache. (temp_store is
    // left alone: changing it drops the session's temp objects.)
    if (!inMemory) pragmaText(db, "PRAGMA journal_mode = OFF");
    // A negative cache size is in KiB, so this is 256 MiB; it returns to 2000 KiB after the load.
    raw::exec(db, "PRAGMA synchronous = OFF; PRAGMA cache_size = -262144");
    // The demo rows are no change of anybody's: the change feed's rules come back after them.
    dropSecondaryIndexes(db);
    dropLotChangeFeedRules(db);
    {
        // The block ends the transaction before the indexes are built. A single commit for all
        // rows spares the cost of one per insert.
        raw::Transaction transaction(db);
        Loader(db, options).run();
        transaction.commit();
    }
    // Building each index once over the finished tables is cheaper than updating it with every
    // insert.
    createSecondaryIndexes(db);
    installLotChangeFeed(db);
    // ANALYZE gathers its statistics from the indexes, so it has to follow them; the limit caps
    // the rows it examines per index and keeps it quick on large loads.
    raw::exec(db, "PRAGMA analysis_limit = 1000; ANALYZE");
    raw::exec(db, "PRAGMA cache_size = -2000");
    // A file ends in WAL mode whatever its mode was before, with synchronous set to NORMAL in
    // place of the bulk setting.
    if (!inMemory) {
        pragmaText(db, "PRAGMA journal_mode = WAL");
        raw::exec(db, "PRAGMA synchronous = NORMAL");
    }
}

} // namespace hostdb::detail
