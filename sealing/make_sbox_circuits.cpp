// Derives a boolean circuit for each S-box of des_tables.h and writes sealing/sbox_circuits.h.
//
//   make_sbox_circuits OUT       writes the header to OUT
//   make_sbox_circuits --check F exits 1 unless F holds exactly what would be written
//   make_sbox_circuits --recipes searches again for the recipes below, and prints them
//
// Two circuits per S-box: one of two-input gates (And, Or, Xor, AndNot) for machines without
// three-input logic, one of three-input lookups (Lut<imm>) for machines that have it. Both come
// from the same search (SelectorSearch below), run as each box's recipe says (kRecipes: the
// order of the four outputs that gave the smallest circuit); complements cost nothing inside a
// circuit, since each gate can take either polarity of its inputs. An output is XORed into its
// plane, and with lookups that XOR can take one more operand for free: an output may be made as
// x ^ h, x a node already built, when h is cheaper than the output itself. Every circuit is
// evaluated on all 64 inputs and compared with its table before anything is written.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "sealing/des_tables.h"

namespace {

// A function of the six S-box inputs as its truth table: bit n is the value at input n, whose
// most significant bit is the S-box's first input bit b1.
using Table = std::uint64_t;
constexpr int kInputs = 6;

Table InputTable(int i) {
  Table t = 0;
  for (unsigned n = 0; n < 64; ++n) {
    if ((n >> (kInputs - 1 - i)) & 1u)
      t |= Table{1} << n;
  }
  return t;
}

// A function and its complement are one node: either is free at a gate's input.
Table Canonical(Table f) {
  return std::min(f, ~f);
}

bool IsConstant(Table f) {
  return f == 0 || f == ~Table{0};
}

// Output j (0 = the most significant of the four) of S-box `box`, from the FIPS 46-3 table: row
// b1b6, column b2..b5.
Table OutputTable(int box, int j) {
  Table t = 0;
  for (unsigned n = 0; n < 64; ++n) {
    const unsigned row = ((n >> 4) & 2u) | (n & 1u);
    const unsigned column = (n >> 1) & 15u;
    if ((sealing::des::tables::kSBoxes[box][row * 16 + column] >> (3 - j)) & 1u)
      t |= Table{1} << n;
  }
  return t;
}

enum class Model { kTwoInput, kLut3 };

// How one node is made: a function of up to three operand functions.
struct Gate {
  Table result;
  std::vector<Table> operands;
};

// How output j of an S-box is made: the node `made` holds it, or, with `joined`, it is
// made ^ joined, both nodes XORed into the output's plane by one lookup.
struct Output {
  int j;
  Table made;
  std::optional<Table> joined;
};

struct Circuit {
  std::vector<Gate> gates;
  std::vector<Output> outputs;
};

// Circuits by a selector search, in which a target need only be right on the inputs its mask
// holds. A target is taken from a node already built if one agrees with it there, or made by one
// gate of built nodes if that can be done. Otherwise it is split on an input x into the halves
// where x is 0 and 1: one half is made alone, then the other, and a join makes the target from
// the two. Three-input lookups join any way the two halves allow (one gate); two-input gates
// join as g ^ (x & h), h being what must be XORed onto the first half's node (two gates). Near
// the top every input, order and join is tried and the cheapest kept. Down to `pairDepth`
// splits, a target may also be made by two new gates of built nodes before it is split.
class SelectorSearch {
 public:
  SelectorSearch(Model model, int pairDepth)
      : width_(model == Model::kLut3 ? 3 : 2),
        trialDepth_(model == Model::kLut3 ? 2 : 3),
        pairDepth_(pairDepth) {
    for (int i = 0; i < kInputs; ++i)
      nodes_.push_back(InputTable(i));
  }

  // Adds output j, as its own node (join < 0) or as the XOR of built node `join` and a new one.
  void Add(int j, Table f, int join) {
    if (join < 0) {
      Make(f, ~Table{0}, 0, 0);
      outputs_.push_back(Output{j, f, std::nullopt});
      return;
    }
    const Table x = nodes_[static_cast<std::size_t>(join)];
    Make(f ^ x, ~Table{0}, 0, 0);
    outputs_.push_back(Output{j, f ^ x, x});
  }

  // Adds output j in the way that builds fewest nodes: alone, or joined with one of the inputs.
  // Returns the join chosen, as Add takes it.
  int AddSmallest(int j, Table f) {
    SelectorSearch best = *this;
    best.Add(j, f, -1);
    int chosen = -1;
    for (int x = 0; x < kInputs; ++x) {
      SelectorSearch trial = *this;
      trial.Add(j, f, x);
      if (trial.nodes_.size() < best.nodes_.size()) {
        best = std::move(trial);
        chosen = x;
      }
    }
    *this = std::move(best);
    return chosen;
  }

  Circuit Result() const { return Circuit{Gates(), outputs_}; }

 private:
  std::vector<Gate> Gates() const {
    std::vector<Gate> gates;
    for (std::size_t n = kInputs; n < nodes_.size(); ++n) {
      const auto& operands = operands_[n - kInputs];
      gates.push_back(Gate{nodes_[n], {operands.begin(), operands.begin() + width_}});
    }
    return gates;
  }

  // Whether f on `mask` is a function of a, b and c, and if so that function's whole table, 0
  // wherever the mask leaves it free.
  static std::optional<Table> Fit(Table f, Table mask, Table a, Table b, Table c) {
    Table result = 0;
    for (const Table x : {a, ~a}) {
      for (const Table y : {b, ~b}) {
        for (const Table z : {c, ~c}) {
          const Table cell = x & y & z;
          const Table ones = f & cell & mask;
          if (ones != 0 && ones != (cell & mask))
            return std::nullopt;
          if (ones != 0)
            result |= cell;
        }
      }
    }
    return result;
  }

  // Cell k (0 to 3) of the four that a and b make: where a is bit 1 of k and b bit 0.
  static Table Quarter(Table a, Table b, unsigned k) {
    return (k & 2u ? a : ~a) & (k & 1u ? b : ~b);
  }

  // Whether f is constant on both halves c makes of each cell, given where it is 1 and 0 there.
  static bool Separates(Table c, std::span<const Table> ones, std::span<const Table> zeros) {
    for (std::size_t k = 0; k < ones.size(); ++k) {
      if (((ones[k] & c) != 0 && (zeros[k] & c) != 0) ||
          ((ones[k] & ~c) != 0 && (zeros[k] & ~c) != 0))
        return false;
    }
    return true;
  }

  std::optional<std::size_t> Existing(Table f, Table mask) const {
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
      if (((nodes_[n] ^ f) & mask) == 0 || ((~nodes_[n] ^ f) & mask) == 0)
        return n;
    }
    return std::nullopt;
  }

  // A gate of a, b (and c), unless a node already holds its function.
  std::size_t Push(Table result, Table a, Table b, Table c) {
    if (const auto n = Existing(result, ~Table{0}))
      return *n;
    nodes_.push_back(result);
    operands_.push_back({a, b, c});
    return nodes_.size() - 1;
  }

  std::optional<std::size_t> PushFit(Table f, Table mask, Table a, Table b, Table c) {
    const auto t = Fit(f, mask, a, b, c);
    if (!t)
      return std::nullopt;
    return Push(*t, a, b, c);
  }

  // A node for f on mask made of at most one new gate, if there is one.
  std::optional<std::size_t> Direct(Table f, Table mask) {
    if (const auto n = Existing(f, mask))
      return n;
    const std::size_t count = nodes_.size();
    for (std::size_t a = 0; a < count; ++a) {
      for (std::size_t b = a + 1; b < count; ++b) {
        if (width_ == 2) {
          if (const auto n = PushFit(f, mask, nodes_[a], nodes_[b], nodes_[b]))
            return n;
          continue;
        }
        // Where f is 1 and where it is 0 in each of the four cells a and b make of the mask.
        std::array<Table, 4> ones{};
        std::array<Table, 4> zeros{};
        for (unsigned k = 0; k < 4; ++k) {
          const Table cell = Quarter(nodes_[a], nodes_[b], k);
          ones[k] = cell & mask & f;
          zeros[k] = cell & mask & ~f;
        }
        for (std::size_t c = b + 1; c < count; ++c) {
          if (Separates(nodes_[c], ones, zeros))
            return PushFit(f, mask, nodes_[a], nodes_[b], nodes_[c]);
        }
      }
    }
    return std::nullopt;
  }

  // The cells that one built node (first == second) or a pair of them makes.
  struct Operands {
    std::size_t first;
    std::size_t second;
    std::array<Table, 4> cells;
  };

  std::vector<Operands> NodeSingles() const {
    std::vector<Operands> singles;
    for (std::size_t a = 0; a < nodes_.size(); ++a)
      singles.push_back(Operands{a, a, {~nodes_[a], nodes_[a], 0, 0}});
    return singles;
  }

  std::vector<Operands> NodePairs() const {
    std::vector<Operands> pairs;
    for (std::size_t a = 0; a < nodes_.size(); ++a) {
      for (std::size_t b = a + 1; b < nodes_.size(); ++b) {
        Operands pair{a, b, {}};
        for (unsigned k = 0; k < 4; ++k)
          pair.cells[k] = Quarter(nodes_[a], nodes_[b], k);
        pairs.push_back(pair);
      }
    }
    return pairs;
  }

  // Whether f on mask can be made by two new gates, g(outer, h) with h a gate of built nodes
  // (Lut(a, b, h) with h = Lut(c, d, e) for lookups, a op (c op d) for two-input gates); if so
  // they are built. In each cell of the outer operands where f takes both values, h must be f or
  // its complement, so f is a function of all the operands there, and the complements chosen per
  // cell must make h one function of its own.
  std::optional<std::size_t> TwoGates(Table f, Table mask) {
    const std::vector<Operands> pairs = NodePairs();
    const std::vector<Operands> singles = width_ == 2 ? NodeSingles() : std::vector<Operands>{};
    const std::vector<Operands>& outers = width_ == 3 ? pairs : singles;
    for (const Operands& outer : outers) {
      std::array<Table, 4> mixed{};  // the outer cells where f is not constant
      unsigned m = 0;
      for (const Table cell : outer.cells) {
        const Table ones = cell & mask & f;
        if (ones != 0 && ones != (cell & mask))
          mixed[m++] = cell & mask;
      }
      if (m == 0)
        continue;
      Table inner = 0;
      for (unsigned k = 0; k < m; ++k)
        inner |= mixed[k];
      // h made of c, d and x: f must be one of h or its complement in each mixed cell.
      const auto make = [&](const Operands& cd, Table x) -> std::optional<std::size_t> {
        const Table c = nodes_[cd.first];
        const Table d = nodes_[cd.second];
        for (unsigned flips = 0; flips < (1u << (m - 1)); ++flips) {
          Table h = 0;
          for (unsigned k = 0; k < m; ++k)
            h |= ((flips >> k) & 1u ? ~f : f) & mixed[k];
          if (!Fit(h, inner, c, d, x))
            continue;
          const Table a = nodes_[outer.first];
          const Table b = nodes_[outer.second];
          const Table made = nodes_[*PushFit(h, inner, c, d, x)];
          return width_ == 3 ? PushFit(f, mask, a, b, made) : PushFit(f, mask, a, made, made);
        }
        return std::nullopt;
      };
      for (const Operands& cd : pairs) {
        // The cells of the outer operands, c and d where f still takes both values.
        std::array<Table, 16> ones{};
        std::array<Table, 16> zeros{};
        unsigned n = 0;
        for (unsigned k = 0; k < m; ++k) {
          for (const Table quarter : cd.cells) {
            ones[n] = mixed[k] & quarter & f;
            zeros[n] = mixed[k] & quarter & ~f;
            n += ones[n] != 0 && zeros[n] != 0;
          }
        }
        if (width_ == 2) {
          if (n == 0) {
            if (const auto made = make(cd, nodes_[cd.second]))
              return made;
          }
          continue;
        }
        // A lookup's third operand e must split each of those cells.
        for (std::size_t e = cd.second + 1; e < nodes_.size(); ++e) {
          if (!Separates(nodes_[e], std::span(ones).first(n), std::span(zeros).first(n)))
            continue;
          if (const auto made = make(cd, nodes_[e]))
            return made;
        }
      }
    }
    return std::nullopt;
  }

  // Makes f on mask by splitting on input i. `highFirst` makes the half where i is 1 first;
  // `xorJoin` makes the second half as what must be XORed onto the first half's node there,
  // rather than as f itself (two-input gates always join so).
  std::size_t
  Split(Table f, Table mask, unsigned used, int depth, int i, bool highFirst, bool xorJoin) {
    const Table x = InputTable(i);
    const Table side = highFirst ? ~x : x;  // 1 on the half made second
    used |= 1u << i;
    const Table g = nodes_[Make(f, mask & ~side, used, depth + 1)];
    // One gate from g and a node already built, if that will do.
    for (std::size_t c = 0; c < nodes_.size(); ++c) {
      const Table third = width_ == 3 ? x : nodes_[c];
      if (const auto n = PushFit(f, mask, g, nodes_[c], third))
        return *n;
    }
    if (width_ == 3 && !xorJoin) {
      const Table h = nodes_[Make(f, mask & side, used, depth + 1)];
      return *PushFit(f, mask, x, g, h);
    }
    // g is f or its complement on the first half: make the same one on the second.
    const Table wanted = ((g ^ f) & mask & ~side) == 0 ? f : ~f;
    const Table h = nodes_[Make(wanted ^ g, mask & side, used, depth + 1)];
    if (width_ == 3)
      return *PushFit(wanted, mask, x, g, h);
    const Table on = ((h ^ wanted ^ g) & mask & side) == 0 ? h : ~h;
    const Table t = nodes_[Push(side & on, x, h, h)];
    return Push(g ^ t, g, t, t);
  }

  std::size_t Make(Table f, Table mask, unsigned used, int depth) {
    if (const auto n = Direct(f, mask))
      return *n;
    if (depth <= pairDepth_) {
      if (const auto n = TwoGates(f, mask))
        return *n;
    }
    std::optional<SelectorSearch> best;
    for (int i = 0; i < kInputs; ++i) {
      if (used & (1u << i))
        continue;
      for (const bool highFirst : {false, true}) {
        // A half where f is constant is left to the join; it is never made alone.
        const Table first = mask & (highFirst ? InputTable(i) : ~InputTable(i));
        if ((f & first) == 0 || (f & first) == first)
          continue;
        // Below the tried depth, the first split that can be made is made.
        if (depth >= trialDepth_) {
          Split(f, mask, used, depth, i, highFirst, width_ == 2);
          return *Existing(f, mask);
        }
        for (const bool xorJoin : {false, true}) {
          if (width_ == 2 && !xorJoin)
            continue;
          SelectorSearch trial = *this;
          trial.Split(f, mask, used, depth, i, highFirst, xorJoin);
          if (!best || trial.nodes_.size() < best->nodes_.size())
            best = std::move(trial);
        }
      }
    }
    *this = std::move(*best);
    return *Existing(f, mask);
  }

  int width_;  // operands a gate takes
  // How deep every choice is tried: deeper costs time and, for lookups, no longer pays.
  int trialDepth_;
  int pairDepth_;  // how deep two new gates are tried before a split; -1 never
  std::vector<Table> nodes_;
  std::vector<std::array<Table, 3>> operands_;
  std::vector<Output> outputs_;
};

// How the circuit of one S-box is searched for: the order in which its four outputs are added
// (each box has its own best order), how deep two new gates are tried before a split (deeper is
// not always smaller), and for each output in that order the input it is joined with (-1 none;
// lookups only).
struct Recipe {
  std::array<int, 4> order;
  int pairDepth;
  std::array<int, 4> joins = {-1, -1, -1, -1};
};

// The smallest circuits found, by model (two-input gates, lookups) and box. `make_sbox_circuits
// --recipes` searches again (about three hours: the lookups try seven joins for each
// output) and prints this table; the header is written from it in half a minute.
constexpr Recipe kRecipes[2][8] = {
    {{{3, 1, 0, 2}, 3},
     {{0, 1, 3, 2}, -1},
     {{3, 0, 1, 2}, 3},
     {{0, 1, 2, 3}, -1},
     {{1, 3, 2, 0}, -1},
     {{3, 2, 1, 0}, 3},
     {{0, 3, 1, 2}, 3},
     {{1, 0, 2, 3}, 3}},
    {{{0, 3, 2, 1}, 2, {-1, 2, 3, 2}},
     {{3, 0, 1, 2}, 2, {2, 4, 0, 1}},
     {{0, 3, 1, 2}, 2, {0, -1, -1, 3}},
     {{1, 0, 2, 3}, 1, {3, 3, 4, 4}},
     {{1, 3, 0, 2}, 2, {-1, 0, 0, -1}},
     {{2, 0, 1, 3}, 2, {3, 1, -1, 1}},
     {{0, 2, 3, 1}, 2, {-1, 2, 0, 2}},
     {{1, 3, 0, 2}, 1, {2, -1, 2, -1}}},
};

Circuit SearchCircuit(int box, Model model, const Recipe& recipe) {
  SelectorSearch search(model, recipe.pairDepth);
  for (std::size_t k = 0; k < 4; ++k)
    search.Add(recipe.order[k], OutputTable(box, recipe.order[k]), recipe.joins[k]);
  return search.Result();
}

// For lookups: the circuit of `order` at `depth` with each output joined as makes it smallest,
// the joins chosen stored in the recipe.
Circuit SearchJoins(int box, Recipe& recipe) {
  SelectorSearch search(Model::kLut3, recipe.pairDepth);
  for (std::size_t k = 0; k < 4; ++k)
    recipe.joins[k] = search.AddSmallest(recipe.order[k], OutputTable(box, recipe.order[k]));
  return search.Result();
}

// Prints the recipe that gives the smallest circuit for each model and box, as kRecipes: every
// order at every depth from -1 to 3, and for lookups the joins chosen output by output.
void SearchRecipes() {
  std::printf("constexpr Recipe kRecipes[2][8] = {\n");
  for (const Model model : {Model::kTwoInput, Model::kLut3}) {
    for (int box = 0; box < 8; ++box) {
      Recipe best{};
      std::size_t smallest = SIZE_MAX;
      for (const int depth : {-1, 0, 1, 2, 3}) {
        std::array<int, 4> order = {0, 1, 2, 3};
        do {
          Recipe recipe{order, depth};
          const std::size_t size = model == Model::kLut3
                                       ? SearchJoins(box, recipe).gates.size()
                                       : SearchCircuit(box, model, recipe).gates.size();
          if (size < smallest) {
            smallest = size;
            best = recipe;
          }
        } while (std::next_permutation(order.begin(), order.end()));
      }
      const auto& o = best.order;
      const auto& j = best.joins;
      std::printf("%s{{%d, %d, %d, %d}, %d", box == 0 ? "    {" : "     ", o[0], o[1], o[2], o[3],
                  best.pairDepth);
      if (model == Model::kLut3)
        std::printf(", {%d, %d, %d, %d}", j[0], j[1], j[2], j[3]);
      std::printf("}%s  // %zu gates\n", box == 7 ? "}," : ",", smallest);
      std::fflush(stdout);
    }
  }
  std::printf("};\n");
}

// A node of the written circuit: the variable holding it, and whether that variable holds the
// complement of the node's function.
struct Value {
  std::string name;
  Table stored;
};

// The value of a gate at its operands' stored values, as a lookup index -> bit table.
unsigned LookupImmediate(Table result, const std::vector<Table>& operands) {
  unsigned imm = 0;
  for (unsigned n = 0; n < 64; ++n) {
    unsigned index = 0;
    for (std::size_t k = 0; k < 3; ++k)
      index = index << 1 |
              static_cast<unsigned>((operands[std::min(k, operands.size() - 1)] >> n) & 1u);
    if ((result >> n) & 1u)
      imm |= 1u << index;
  }
  return imm;
}

Table EvaluateLookup(unsigned imm, Table a, Table b, Table c) {
  Table t = 0;
  for (unsigned n = 0; n < 64; ++n) {
    const unsigned index =
        static_cast<unsigned>(((a >> n) & 1u) << 2 | ((b >> n) & 1u) << 1 | ((c >> n) & 1u));
    if ((imm >> index) & 1u)
      t |= Table{1} << n;
  }
  return t;
}

// Writes one circuit as a function template and checks, by evaluating what it writes, that the
// outputs match the table. Returns false on a mismatch.
bool WriteCircuit(std::ostream& out, int box, Model model, const Circuit& circuit) {
  const std::vector<Gate>& gates = circuit.gates;
  std::map<Table, Value> values;  // by canonical function
  for (int i = 0; i < kInputs; ++i)
    values[Canonical(InputTable(i))] = Value{"a" + std::to_string(i), InputTable(i)};
  const auto operand = [&](Table f) -> const Value& { return values.at(Canonical(f)); };

  std::ostringstream body;
  int next = 0;
  for (const Gate& g : gates) {
    std::vector<const Value*> ops;
    for (Table t : g.operands) {
      if (!IsConstant(t))
        ops.push_back(&operand(t));
    }
    const std::string name = "t" + std::to_string(next++);
    Table stored = 0;
    if (model == Model::kLut3) {
      std::vector<Table> storedOps;
      for (const Value* v : ops)
        storedOps.push_back(v->stored);
      const unsigned imm = LookupImmediate(g.result, storedOps);
      const auto arg = [&](std::size_t k) { return ops[std::min(k, ops.size() - 1)]; };
      stored = EvaluateLookup(imm, arg(0)->stored, arg(1)->stored, arg(2)->stored);
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", imm);
      body << "  const V " << name << " = Lut<" << hex << ">(" << arg(0)->name << ", "
           << arg(1)->name << ", " << arg(2)->name << ");\n";
    } else {
      const Value& a = *ops.at(0);
      const Value& b = *ops.at(1);
      // The gate's table over (a, b) as stored: bit (2a + b).
      unsigned t = 0;
      for (unsigned n = 0; n < 64; ++n) {
        if ((g.result >> n) & 1u)
          t |= 1u << ((a.stored >> n & 1u) << 1 | (b.stored >> n & 1u));
      }
      struct Form {
        unsigned table;
        const char* call;
        bool swap;
      };
      static constexpr Form kForms[] = {{0b1000, "And", false},
                                        {0b1110, "Or", false},
                                        {0b0110, "Xor", false},
                                        {0b0100, "AndNot", false},
                                        {0b0010, "AndNot", true}};
      const Form* form = nullptr;
      bool complemented = false;
      for (const Form& candidate : kForms) {
        if (candidate.table == t || candidate.table == (~t & 15u)) {
          form = &candidate;
          complemented = candidate.table != t;
        }
      }
      if (form == nullptr)
        return false;
      const Value& x = form->swap ? b : a;
      const Value& y = form->swap ? a : b;
      const Table xs = x.stored, ys = y.stored;
      switch (form->table) {
        case 0b1000:
          stored = xs & ys;
          break;
        case 0b1110:
          stored = xs | ys;
          break;
        case 0b0110:
          stored = xs ^ ys;
          break;
        default:
          stored = xs & ~ys;
          break;
      }
      if ((stored == g.result) == complemented)
        return false;
      body << "  const V " << name << " = " << form->call << "(" << x.name << ", " << y.name
           << ");\n";
    }
    if (stored != g.result && stored != ~g.result)
      return false;
    values[Canonical(g.result)] = Value{name, stored};
  }

  for (int j = 0; j < 4; ++j) {
    const Table want = OutputTable(box, j);
    const auto made = std::find_if(circuit.outputs.begin(), circuit.outputs.end(),
                                   [j](const Output& o) { return o.j == j; });
    if (made == circuit.outputs.end())
      return false;
    // What the written operands give (for a joined output, x ^ h in one lookup), and whether
    // the complements they are stored in make that the output's complement.
    const Value& h = operand(made->made);
    const Value* x = made->joined ? &operand(*made->joined) : nullptr;
    const Table stored = x ? x->stored ^ h.stored : h.stored;
    const bool invert = stored != want;
    if ((invert ? ~stored : stored) != want)
      return false;
    body << "  o" << j << " = ";
    if (x)
      body << "Lut<" << (invert ? "0x69" : "0x96") << ">(o" << j << ", " << x->name << ", ";
    else
      body << (invert ? "Xnor" : "Xor") << "(o" << j << ", ";
    body << h.name << ");\n";
  }

  const char* suffix = model == Model::kLut3 ? "Lut" : "";
  out << "// S-box " << box + 1 << ", " << gates.size() << " gates.\n"
      << "template <class V>\n"
      << "inline void SBox" << box + 1 << suffix
      << "(V a0, V a1, V a2, V a3, V a4, V a5, V& o0, V& o1, V& o2, V& o3) {\n"
      << body.str() << "}\n\n";
  return true;
}

bool Generate(std::string& text) {
  std::ostringstream out;
  out << "// generated by sealing/make_sbox_circuits.cpp from the S-boxes of sealing/des_tables.h;"
         " do not edit\n"
      << "#pragma once\n\n"
      << "// The eight S-boxes as boolean circuits for the bitsliced engine. Inputs a0..a5 are an\n"
      << "// S-box's input bits b1..b6; outputs o0..o3 (the most significant first) are XORed\n"
      << "// into the planes they go to. SBoxN uses two-input gates, SBoxNLut three-input lookups\n"
      << "// (Lut<imm>(a, b, c) is bit 4a + 2b + c of imm), where an output may be the XOR of two\n"
      << "// nodes, XORed into its plane by one lookup. Each was checked against its table for\n"
      << "// all 64 inputs when it was generated.\n"
      << "namespace sealing::des::bitslice {\n\n";
  for (Model model : {Model::kTwoInput, Model::kLut3}) {
    for (int box = 0; box < 8; ++box) {
      const Recipe& recipe = kRecipes[model == Model::kLut3][box];
      if (!WriteCircuit(out, box, model, SearchCircuit(box, model, recipe))) {
        std::fprintf(stderr, "S-box %d: the circuit does not match its table\n", box + 1);
        return false;
      }
    }
  }
  out << "// The circuit of S-box `box` (0 to 7): three-input lookups if `lut`, else two-input "
         "gates.\n"
      << "template <int box, bool lut, class V>\n"
      << "inline void SBox(V a0, V a1, V a2, V a3, V a4, V a5, V& o0, V& o1, V& o2, V& o3) {\n";
  for (int box = 0; box < 8; ++box) {
    for (bool lut : {false, true}) {
      out << (box == 0 && !lut ? "  if" : "  else if") << " constexpr (box == " << box << " && "
          << (lut ? "" : "!") << "lut)\n"
          << "    SBox" << box + 1 << (lut ? "Lut" : "")
          << "(a0, a1, a2, a3, a4, a5, o0, o1, o2, o3);\n";
    }
  }
  out << "}\n\n}  // namespace sealing::des::bitslice\n";
  text = out.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--recipes") {
    SearchRecipes();
    return 0;
  }
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: make_sbox_circuits OUT | --check FILE | --recipes\n");
    return 2;
  }
  std::string text;
  if (!Generate(text))
    return 1;
  const char* path = argv[argc - 1];
  if (check) {
    std::ifstream in(path, std::ios::binary);
    const std::string committed((std::istreambuf_iterator<char>(in)), {});
    if (committed != text) {
      std::fprintf(stderr, "%s differs from what make_sbox_circuits writes; run it again\n", path);
      return 1;
    }
    return 0;
  }
  std::ofstream out(path, std::ios::binary);
  out << text;
  return out.good() ? 0 : 1;
}
