// Derives a boolean circuit for each S-box of des_tables.h and writes sealing/sbox_circuits.h.
//
//   make_sbox_circuits OUT       writes the header to OUT
//   make_sbox_circuits --check F exits 1 unless F holds exactly what would be written
//
// Two circuits per S-box: one of two-input gates (And, Or, Xor, AndNot) for machines without
// three-input logic, one of three-input lookups (Lut<imm>) for machines that have it. Both come
// from the same search: each output is taken apart by Shannon expansion on one input at a time
// (f = x ? f1 : f0, or f = f0 ^ (x & (f0 ^ f1)) and its mirror), choosing at every step the
// input and form that add the fewest new gates to those already built for this S-box; complements
// cost nothing inside a circuit, since each gate can take either polarity of its inputs. Every
// circuit is evaluated on all 64 inputs and compared with its table before anything is written.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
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

// The inputs n where input i is 0 (its bit in n, 1 << (5 - i), is clear).
constexpr Table kClearMasks[kInputs] = {0x00000000FFFFFFFF, 0x0000FFFF0000FFFF, 0x00FF00FF00FF00FF,
                                        0x0F0F0F0F0F0F0F0F, 0x3333333333333333, 0x5555555555555555};

// f with input i held at `value`; the result no longer depends on input i.
Table Cofactor(Table f, int i, bool value) {
  const Table clear = kClearMasks[i];
  const int shift = 1 << (kInputs - 1 - i);
  if (value) {
    const Table t = f & ~clear;
    return t | t >> shift;
  }
  const Table t = f & clear;
  return t | t << shift;
}

unsigned Support(Table f) {
  unsigned s = 0;
  for (int i = 0; i < kInputs; ++i) {
    if (((f >> (1 << (kInputs - 1 - i))) ^ f) & kClearMasks[i])
      s |= 1u << i;
  }
  return s;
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

// One S-box circuit under construction: the nodes built so far, and a search for the cheapest
// way to add a function to them.
class Builder {
 public:
  explicit Builder(Model model) : model_(model) {
    for (int i = 0; i < kInputs; ++i)
      built_.insert(Canonical(InputTable(i)));
  }

  // Adds the nodes `f` needs; returns how many were new.
  std::size_t Add(Table f) {
    plans_.clear();
    const std::size_t before = gates_.size();
    Build(f);
    return gates_.size() - before;
  }

  const std::vector<Gate>& Gates() const { return gates_; }

 private:
  // The cheapest way found to make one function: the new nodes it needs (canonical, sorted) and
  // the gates that make the function itself from its parts.
  struct Plan {
    std::vector<Table> nodes;
    std::vector<Table> parts;
    std::vector<Gate> gates;
  };

  static std::vector<Table> Union(const std::vector<Table>& a, const std::vector<Table>& b) {
    std::vector<Table> u;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(u));
    return u;
  }

  bool IsFree(Table f) const { return IsConstant(f) || built_.count(Canonical(f)) != 0; }

  void Consider(Plan& best, bool& found, std::vector<Table> parts, std::vector<Gate> gates) {
    std::vector<Table> nodes;
    for (Table p : parts)
      nodes = Union(nodes, Solve(p).nodes);
    for (const Gate& g : gates) {
      const Table c = Canonical(g.result);
      if (!IsFree(c) && !std::binary_search(nodes.begin(), nodes.end(), c))
        nodes.insert(std::lower_bound(nodes.begin(), nodes.end(), c), c);
    }
    if (!found || nodes.size() < best.nodes.size()) {
      best = Plan{std::move(nodes), std::move(parts), std::move(gates)};
      found = true;
    }
  }

  // Two nodes already built of which `f` is a function, if there are any: one more gate.
  std::optional<std::pair<Table, Table>> PairMaking(Table f) const {
    for (auto g = built_.begin(); g != built_.end(); ++g) {
      for (auto h = std::next(g); h != built_.end(); ++h) {
        if (IsFunctionOf(f, *g, *h))
          return std::pair(*g, *h);
      }
    }
    return std::nullopt;
  }

  // Three nodes already built of which `f` is a function, if there are any.
  std::optional<std::vector<Table>> TripleMaking(Table f) const {
    const std::vector<Table> nodes(built_.begin(), built_.end());
    for (std::size_t a = 0; a < nodes.size(); ++a) {
      for (std::size_t b = a + 1; b < nodes.size(); ++b) {
        for (std::size_t c = b + 1; c < nodes.size(); ++c) {
          if (IsFunctionOf(f, nodes[a], nodes[b], nodes[c]))
            return std::vector<Table>{nodes[a], nodes[b], nodes[c]};
        }
      }
    }
    return std::nullopt;
  }

  // Whether f takes one value on each of the eight sets of inputs where g, h and k are fixed.
  static bool IsFunctionOf(Table f, Table g, Table h, Table k) {
    for (const Table a : {g, ~g}) {
      for (const Table b : {h, ~h}) {
        for (const Table c : {k, ~k}) {
          const Table cell = a & b & c;
          if ((f & cell) != 0 && (f & cell) != cell)
            return false;
        }
      }
    }
    return true;
  }

  // Whether f takes one value on each of the four sets of inputs where g and h are fixed.
  static bool IsFunctionOf(Table f, Table g, Table h) {
    for (const Table a : {g, ~g}) {
      for (const Table b : {h, ~h}) {
        const Table cell = a & b;
        if ((f & cell) != 0 && (f & cell) != cell)
          return false;
      }
    }
    return true;
  }

  const Plan& Solve(Table f) {
    const Table key = Canonical(f);
    if (const auto it = plans_.find(key); it != plans_.end())
      return it->second;
    Plan best;
    bool found = IsFree(key);
    const unsigned support = Support(key);
    const int width = model_ == Model::kLut3 ? 3 : 2;
    if (!found && std::popcount(support) <= width) {
      std::vector<Table> inputs;
      for (int i = 0; i < kInputs; ++i) {
        if (support & (1u << i))
          inputs.push_back(InputTable(i));
      }
      Consider(best, found, {}, {Gate{key, inputs}});
    }
    if (!found || best.nodes.size() > 1) {
      if (const auto pair = PairMaking(key)) {
        Consider(best, found, {}, {Gate{key, {pair->first, pair->second}}});
        return plans_[key] = std::move(best);
      }
    }
    for (int i = 0; i < kInputs && !IsFree(key); ++i) {
      if (!(support & (1u << i)))
        continue;
      const Table x = InputTable(i);
      const Table f0 = Cofactor(key, i, false);
      const Table f1 = Cofactor(key, i, true);
      const Table d = f0 ^ f1;
      if (model_ == Model::kLut3) {
        Consider(best, found, {f0, f1}, {Gate{key, {x, f1, f0}}});
        Consider(best, found, {f0, d}, {Gate{key, {x, f0, d}}});
        Consider(best, found, {f1, d}, {Gate{key, {x, f1, d}}});
      } else if (IsConstant(f0) || IsConstant(f1) || IsConstant(d)) {
        // One gate: x & f1, ~x & f0, x | f0, ~x | f1 or x ^ f0.
        const Table other = IsConstant(f0) ? f1 : f0;
        Consider(best, found, {other}, {Gate{key, {x, other}}});
      } else {
        const Table e0 = x & d;
        const Table e1 = ~x & d;
        Consider(best, found, {f0, d}, {Gate{e0, {x, d}}, Gate{key, {f0, e0}}});
        Consider(best, found, {f1, d}, {Gate{e1, {x, d}}, Gate{key, {f1, e1}}});
        Consider(best, found, {f0, f1}, {Gate{d, {f0, f1}}, Gate{e0, {x, d}}, Gate{key, {f0, e0}}});
      }
    }
    return plans_[key] = std::move(best);
  }

  void Build(Table f) {
    if (IsFree(f))
      return;
    if (model_ == Model::kLut3) {
      if (const auto triple = TripleMaking(f)) {
        built_.insert(Canonical(f));
        gates_.push_back(Gate{f, *triple});
        return;
      }
    }
    const Plan plan = Solve(f);
    for (Table p : plan.parts)
      Build(p);
    for (const Gate& g : plan.gates) {
      if (IsFree(g.result))
        continue;
      built_.insert(Canonical(g.result));
      gates_.push_back(g);
    }
  }

  Model model_;
  std::set<Table> built_;
  std::vector<Gate> gates_;
  std::unordered_map<Table, Plan> plans_;
};

// The smallest circuit over the orders in which the four outputs are added.
std::vector<Gate> SearchCircuit(int box, Model model) {
  std::array<int, 4> order = {0, 1, 2, 3};
  std::vector<Gate> best;
  do {
    Builder builder(model);
    for (int j : order)
      builder.Add(OutputTable(box, j));
    if (best.empty() || builder.Gates().size() < best.size())
      best = builder.Gates();
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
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
bool WriteCircuit(std::ostream& out, int box, Model model, const std::vector<Gate>& gates) {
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
    const Value& v = operand(want);
    const bool invert = v.stored != want;
    if ((invert ? ~v.stored : v.stored) != want)
      return false;
    body << "  o" << j << " = " << (invert ? "Xnor" : "Xor") << "(o" << j << ", " << v.name
         << ");\n";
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
      << "// (Lut<imm>(a, b, c) is bit 4a + 2b + c of imm). Each was checked against its table "
         "for\n"
      << "// all 64 inputs when it was generated.\n"
      << "namespace sealing::des::bitslice {\n\n";
  for (Model model : {Model::kTwoInput, Model::kLut3}) {
    for (int box = 0; box < 8; ++box) {
      if (!WriteCircuit(out, box, model, SearchCircuit(box, model))) {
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
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: make_sbox_circuits OUT | --check FILE\n");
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
