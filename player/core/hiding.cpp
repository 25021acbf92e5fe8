#include "player/core/hiding.h"

namespace player {

void Hiding::Stated(bool minimised) {
  if (m_evidence != Evidence::kStated || minimised == m_stated) return;
  m_stated = minimised;
  m_hidden = minimised;
  m_askedAt.reset();
}

void Hiding::Deactivated(SteadyTime now) {
  if (m_evidence != Evidence::kActivation || !m_askedAt) return;
  m_hidden = now - *m_askedAt <= kGrace;
  m_askedAt.reset();
}

void Hiding::Activated() {
  m_askedAt.reset();
  if (m_evidence == Evidence::kActivation) m_hidden = false;
}

bool Hiding::KeyReached() {
  // The request, if one is still out, was not carried out: a later loss of the activation is
  // the reader's clicking elsewhere.
  m_askedAt.reset();
  const bool wasHidden = m_hidden;
  m_hidden = false;
  return wasHidden;
}

}  // namespace player
