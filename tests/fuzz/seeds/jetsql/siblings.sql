select n1.name1, n1.nickname, n1.birth_year, n1.death_year, n1.name_id, 
n1.name2, n1.surname, n1.PrD
from names01 n1, names01 n2
where
(n2.name_id = :name_id) and (n1.name_id <> :name_id) and
( ((n2.father_id > 0) and (n1.father_id = n2.father_id))
or
((n2.mother_id > 0) and (n1.mother_id = n2.mother_id)) )