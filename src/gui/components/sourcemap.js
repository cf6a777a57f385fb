// Maps the page shown to its source: run in the program's own world of the
// page (its globals are not the page's). Called as
//   (this function)(marked, endTags)
// with the page's source whose start tags carry their place in an attribute of
// their own, and the end tags as [start, end, "name", ...]. The marked source is
// parsed as the browser parsed the page, and each element of that parse is
// matched with the page's element in the same place, so that the place of every
// element the source made is known, whatever the parser implied, moved or
// closed. It leaves in the page:
//   window.__tolvaneMap.outline(offset, reveal)  the element whose source
//                                        holds offset, scrolled into view when
//                                        out of sight if reveal is set
//   window.__tolvaneMap.at(x, y)         the element at a point of the view
//   window.__tolvaneMap.rect()           where the element outlined is now
//   window.__tolvaneMap.top()            the element at the top of the view
//   window.__tolvaneMap.scrollTo(offset) the element whose source begins last
//                                        at or before offset, put at the top
//   window.__tolvaneMap.scrolled()       [rect(), top()]
// Each answers an element as {start, tagEnd, rect: [x, y, width, height] or
// null}, null for none, or "stale" when the page is no longer the one noted.
(function (marked, endTags) {
    'use strict';
    const mark = 'data-tolvane-source';
    const voids = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'keygen',
                           'link', 'meta', 'param', 'source', 'track', 'wbr']);
    // Let go once matched (below): the functions left in the page share this scope.
    let parsed = new DOMParser().parseFromString(marked, 'text/html');
    const placeOf = (element) => {
        const value = element.getAttribute(mark);
        if (!value)
            return null;
        const [start, tagEnd] = value.split(' ').map(Number);
        return {start, tagEnd};
    };

    // The places of the start tags that made elements, in order, and the end
    // tags after a place (binary searches).
    const starts = [];
    for (const element of parsed.querySelectorAll('[' + mark + ']'))
        starts.push(placeOf(element).start);
    starts.sort((a, b) => a - b);
    const firstAtOrAfter = (count, valueAt, place) => {
        let low = 0;
        let high = count;
        while (low < high) {
            const middle = (low + high) >> 1;
            if (valueAt(middle) < place)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    const endCount = endTags.length / 3;
    const nextStart = (place) => {
        const at = firstAtOrAfter(starts.length, (i) => starts[i], place);
        return at < starts.length ? starts[at] : Infinity;
    };

    // Each element's extent in the source runs from its start tag past its
    // last child to its own end tag, or to where the parser closed it: the next
    // start tag that is not its child, or an end tag of an element around it.
    const spans = [];
    const byElement = new WeakMap();
    const around = new Map();
    const walk = (source, live, inBody) => {
        const place = placeOf(source);
        const name = source.localName.toLowerCase();
        inBody = inBody || source === parsed.body;
        around.set(name, (around.get(name) || 0) + 1);
        let from = place ? place.tagEnd : -1;
        let first = place ? place.start : Infinity;
        const liveKids = live ? live.children : [];
        let next = 0;
        for (const kid of source.children) {
            // The page's own scripts may have put elements in between, or taken
            // some out: a few are passed over.
            let match = null;
            for (let k = next; k < liveKids.length && k < next + 8; ++k) {
                if (liveKids[k].localName === kid.localName) {
                    match = liveKids[k];
                    next = k + 1;
                    break;
                }
            }
            const kidSpan = walk(kid, match, inBody);
            from = Math.max(from, kidSpan.end);
            first = Math.min(first, kidSpan.start);
        }
        around.set(name, around.get(name) - 1);
        let end = from;
        if (place && !voids.has(name)) {
            const limit = nextStart(from);
            end = limit;
            for (let k = firstAtOrAfter(endCount, (i) => endTags[3 * i], from);
                 k < endCount && endTags[3 * k] < limit; ++k) {
                const ended = endTags[3 * k + 2];
                if (ended === name) {
                    end = endTags[3 * k + 1];
                    break;
                }
                if (around.get(ended)) {
                    end = endTags[3 * k];
                    break;
                }
            }
        }
        if (place && live && inBody) {
            const span = {start: place.start, tagEnd: place.tagEnd, end, element: live};
            spans.push(span);
            byElement.set(live, span);
        }
        return {start: first, end};
    };
    if (parsed.documentElement && document.documentElement)
        walk(parsed.documentElement, document.documentElement, false);
    parsed = null;

    const own = (window.__tolvaneMap = {});
    let outlined = null;
    const rectOf = (element) => {
        const box = element.getBoundingClientRect();
        if (!box.width && !box.height)
            return null;
        return [box.left, box.top, box.width, box.height];
    };
    const answer = (span) => {
        outlined = span;
        return span ? {start: span.start, tagEnd: span.tagEnd, rect: rectOf(span.element)} : null;
    };
    const connected = (span) => span.element.isConnected && span.element.ownerDocument === document;
    const outOfSight = (box) =>
        box.bottom < 0 || box.top > innerHeight || box.right < 0 || box.left > innerWidth;

    own.outline = (offset, reveal = true) => {
        // The innermost: the one that begins last, and of two that begin at the
        // same place (one the parser made again for a misnested tag), the shorter.
        let best = null;
        for (const span of spans) {
            if (span.start <= offset && offset < span.end &&
                (!best || span.start > best.start ||
                 (span.start === best.start && span.end < best.end)))
                best = span;
        }
        if (!best)
            return answer(null);
        if (!connected(best))
            return 'stale';
        const box = best.element.getBoundingClientRect();
        if (reveal && (box.width || box.height) && outOfSight(box))
            best.element.scrollIntoView({block: 'center', inline: 'nearest'});
        return answer(best);
    };
    own.at = (x, y) => {
        for (let element = document.elementFromPoint(x, y); element;
             element = element.parentElement) {
            const span = byElement.get(element);
            if (span)
                return answer(span);
        }
        return answer(null);
    };
    own.rect = () => (outlined && connected(outlined) ? rectOf(outlined.element) : null);
    own.top = () => {
        for (const y of [1, 8, 24, 48]) {
            for (const x of [innerWidth / 2, 8, innerWidth - 24]) {
                for (let element = document.elementFromPoint(x, y); element;
                     element = element.parentElement) {
                    const span = byElement.get(element);
                    if (span && span.element !== document.body)
                        return {start: span.start, tagEnd: span.tagEnd, rect: null};
                }
            }
        }
        return null;
    };
    own.scrollTo = (offset) => {
        let best = null;
        for (const span of spans) {
            if (span.start <= offset && (!best || span.start > best.start) &&
                span.element !== document.body && connected(span) && rectOf(span.element))
                best = span;
        }
        if (best)
            best.element.scrollIntoView({block: 'start', inline: 'nearest'});
        else
            window.scrollTo(window.scrollX, 0);
        return null;
    };
    own.scrolled = () => [own.rect(), own.top()];
    // Where the source of an element of the page begins; -1 for one the parser
    // made with no tag of its own.
    own.startOf = (element) => {
        const span = byElement.get(element);
        return span ? span.start : -1;
    };
    return spans.length;
})
